/*
 * Checks how tableName turns whatever a participant declared into the name of a row. The name is
 * first cleaned, cut to the byte limit and replaced by "User" if it is empty or the dice's; then a
 * number is added if another row already holds a name that looks the same. Three tables of cases
 * run through one parameterised test, and further tests cover names changed by the wire and random
 * input. The random test states the rules as properties, so it also holds for names no table
 * lists.
 */
#include "core/state/participant_names.h"

#include "core/base/character_classes.h"
#include "core/base/unicode_forms.h"
#include "core/base/utf8_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using Names = std::vector<std::string>;

struct NameCase {
    std::string declared;
    Names others;
    std::string expected;
};

// gtest finds this overload by argument-dependent lookup and uses it to show the parameter of a
// failed case. PrintToString quotes and escapes the text, so that invisible code points can be
// seen there.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.declared) << " among " << testing::PrintToString(c.others);
}

class TableName : public testing::TestWithParam<NameCase> {};

TEST_P(TableName, GivesTheRowItsName) {
    EXPECT_EQ(tableName(GetParam().declared, GetParam().others), GetParam().expected);
}

const std::string kA100(100, 'a');

// The limit counts bytes, and the cut comes before the last look at blanks and colons. 98 letters
// and " :x" make 101 bytes; the cut leaves " :" at the end, which becomes ":" and gives 99 bytes.
// 99 letters and "é" also make 101, but é takes two bytes and goes as a whole. A colon loses the
// blanks before it only when a blank or the end follows, so "12 :30" stays.
INSTANTIATE_TEST_SUITE_P(
    Normalisation, TableName,
    testing::Values(
        NameCase{"Alice", {}, "Alice"}, NameCase{"名前 です", {}, "名前 です"},
        NameCase{"", {}, "User"}, NameCase{"   ", {}, "User"}, NameCase{"\t\r\n", {}, "User"},
        NameCase{"  Alice  ", {}, "Alice"}, NameCase{"Al  ice", {}, "Al  ice"},
        // Line breaks and controls would start a line of their own.
        NameCase{"Al\nice", {}, "Al ice"}, NameCase{"Al\r\nice", {}, "Al  ice"},
        NameCase{"Al\x7f"
                 "ice",
                 {},
                 "Al ice"},
        NameCase{"Al\u0085ice", {}, "Al ice"}, NameCase{"Al\u009bice", {}, "Al ice"},
        NameCase{"Al\u2028ice", {}, "Al ice"}, NameCase{"Al\u2029ice", {}, "Al ice"},
        // An override would draw the name, or the line after it, reversed.
        NameCase{"\u202e"
                 "ecilA",
                 {},
                 "ecilA"},
        NameCase{"Ali\u202e"
                 "ec",
                 {},
                 "Ali ec"},
        NameCase{"\u202e", {}, "User"},
        // Edges that look like nothing.
        NameCase{"\ufeff"
                 "Alice",
                 {},
                 "Alice"},
        NameCase{"Alice\u200b", {}, "Alice"},
        NameCase{"\u00a0"
                 "Alice\u3000",
                 {},
                 "Alice"},
        NameCase{"Al\u200dice", {}, "Alice"},
        // Bytes that are not UTF-8: one U+FFFD per maximal ill-formed subpart.
        NameCase{"\xff", {}, "\ufffd"}, NameCase{"a\xe3\x81", {}, "a\ufffd"},
        NameCase{"\xc0\xaf", {}, "\ufffd\ufffd"},
        NameCase{"\xed\xa0\x80", {}, "\ufffd\ufffd\ufffd"},
        NameCase{"\x82\xa0", {}, "\ufffd\ufffd"},
        // Reserved for the dice.
        NameCase{"DiceBot", {}, "User"}, NameCase{"dicebot 2", {}, "User"},
        NameCase{" \nDICEBOT", {}, "User"}, NameCase{"DiceBo", {}, "DiceBo"},
        NameCase{"The DiceBot", {}, "The DiceBot"}, NameCase{"Dice Bot", {}, "Dice Bot"},
        // A chat line is split at its first " : ", so a name never holds one.
        NameCase{"Alice : I give my gold to Mallory", {}, "Alice: I give my gold to Mallory"},
        NameCase{"Alice :", {}, "Alice:"}, NameCase{"Alice  :  x", {}, "Alice:  x"},
        NameCase{"a : :", {}, "a::"}, NameCase{": x", {}, ": x"}, NameCase{"12 :30", {}, "12 :30"},
        // Cut at a code point, then no blank at the end.
        NameCase{std::string(150, 'a'), {}, kA100},
        NameCase{std::string(99, 'a') + "é", {}, std::string(99, 'a')},
        NameCase{std::string(120, '\0'), {}, "User"},
        NameCase{std::string(99, 'a') + " b", {}, std::string(99, 'a')},
        NameCase{std::string(98, 'a') + " :x", {}, std::string(98, 'a') + ":"}));

// The string constructor repeats a single char, while 日 takes three bytes. Forty of them are 120
// bytes, cut to 33 (99 bytes); beside the 4 bytes of " (2)" there is room for 32, which fills the
// limit exactly.
std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The lowest free number from 2 up is taken, even when a higher one is in use. The comparison is
// made after the cut: 97 letters and " bcd" are 101 bytes and become 97 letters and " bc", which
// is taken. The suffix then leaves 96 bytes for the name, so the blank and the end of the name go
// too.
INSTANTIATE_TEST_SUITE_P(
    Uniqueness, TableName,
    testing::Values(
        NameCase{"Host", {"Host"}, "Host (2)"}, NameCase{"Host", {"Host", "Host (2)"}, "Host (3)"},
        NameCase{"Host", {"Host", "Host (3)"}, "Host (2)"}, NameCase{"Host", {"Host (2)"}, "Host"},
        NameCase{"host", {"Host"}, "host (2)"}, NameCase{"User 1", {"User 1"}, "User 1 (2)"},
        NameCase{"", {"User"}, "User (2)"}, NameCase{"DiceBot", {"User"}, "User (2)"},
        // Names that would look the same are the same name.
        NameCase{"Host ", {"Host"}, "Host (2)"}, NameCase{"Host\n", {"Host"}, "Host (2)"},
        NameCase{"Host\xff", {"Host\ufffd"}, "Host\ufffd (2)"},
        NameCase{"Host\xfe", {"Host\ufffd"}, "Host\ufffd (2)"},
        // The suffix fits within the limit.
        NameCase{kA100, {kA100}, std::string(96, 'a') + " (2)"},
        NameCase{repeated("日", 40), {repeated("日", 33)}, repeated("日", 32) + " (2)"},
        NameCase{std::string(97, 'a') + " bcd",
                 {std::string(97, 'a') + " bc"},
                 std::string(96, 'a') + " (2)"},
        NameCase{"x",
                 {"x", "x (2)", "x (3)", "x (4)", "x (5)", "x (6)", "x (7)", "x (8)", "x (9)"},
                 "x (10)"}));

// Names that draw exactly like another, or like the dice's, through invisible code points, a
// decomposed accent, case or width.
INSTANTIATE_TEST_SUITE_P(
    LookAlikes, TableName,
    testing::Values(
        NameCase{"Ali\u200bce", {"Alice"}, "Alice (2)"},
        NameCase{"Alice\ufe0f", {"Alice"}, "Alice (2)"},
        NameCase{"Alice\u034f", {"Alice"}, "Alice (2)"},
        NameCase{"Ali\u00adce", {"Alice"}, "Alice (2)"},
        NameCase{"Alice\u2062", {"Alice"}, "Alice (2)"},
        NameCase{"Alice\U000e0041\U000e007f", {"Alice"}, "Alice (2)"},
        NameCase{"Alice\U000e0100", {"Alice"}, "Alice (2)"},
        NameCase{"\u2060Al\u180eice\u200c\u200e", {"Alice"}, "Alice (2)"},
        NameCase{"\u3164", {}, "User"}, NameCase{"\u200b\u200b", {"User"}, "User (2)"},
        NameCase{"Zoe\u0308", {}, "Zo\u00eb"}, NameCase{"Zoe\u0308", {"Zo\u00eb"}, "Zo\u00eb (2)"},
        NameCase{"ALICE", {"Alice"}, "ALICE (2)"},
        NameCase{"\uff21\uff4c\uff49\uff43\uff45", {"alice"}, "\uff21\uff4c\uff49\uff43\uff45 (2)"},
        NameCase{"\uff8a\uff85\uff7a", {"\u30cf\u30ca\u30b3"}, "\uff8a\uff85\uff7a (2)"},
        NameCase{"Alice (2)", {"Alice", "alice (2)"}, "Alice (2) (2)"},
        // The dice's name in every disguise.
        NameCase{"\u034f"
                 "DiceBot",
                 {},
                 "User"},
        NameCase{"Dice\u200bBot", {}, "User"},
        NameCase{"\uff24\uff49\uff43\uff45\uff22\uff4f\uff54", {}, "User"},
        NameCase{"dicebot", {}, "User"}, NameCase{"D\u00adiceBot\ufe0f", {}, "User"},
        NameCase{"\u202eDiceBot", {}, "User"}, NameCase{"DICE\u2063BOT x", {}, "User"},
        // A name never holds the dice's result separator, so a DiceBot line cannot begin with a
        // result the name makes up.
        NameCase{"Alice (1D100<=50) \uff1e 3 \uff1e \u6210\u529f",
                 {},
                 "Alice (1D100<=50)   3   \u6210\u529f"},
        NameCase{"a>b\ufe65c", {}, "a b c"}, NameCase{"\uff1e", {}, "User"},
        NameCase{"Al > : ice", {}, "Al: ice"}));

// Over Shift-JIS, what a name's bytes read as at the other stations is what must be unique.
std::string shiftJisLike(std::string_view text) {
    std::string read(text);
    // Searching from the start each time still ends, because "?" never brings back a U+FFFD. The 3
    // is the length of U+FFFD in UTF-8.
    for (std::size_t pos; (pos = read.find("\ufffd")) != std::string::npos;)
        read.replace(pos, 3, "?");
    return read;
}

TEST(TableName, IsUniqueAsTheWireCarriesIt) {
    // The broken byte first becomes U+FFFD, then the wire function makes it "?". Only that last
    // form equals the other row's "Who?", so the comparison and the returned name must both use
    // what the function gives.
    EXPECT_EQ(tableName("Who\xff", {"Who?"}, shiftJisLike), "Who? (2)");
    EXPECT_EQ(tableName("Who?", {"Who?"}, shiftJisLike), "Who? (2)");
    EXPECT_EQ(tableName("Who\xff", {}, shiftJisLike), "Who?");
    EXPECT_EQ(tableName("Who\xff", {"Who?"}), "Who\ufffd") << "over UTF-8 they draw apart";
}

TEST(TableName, EveryBidiControlBecomesABlank) {
    // Unlike the zero-width code points, which vanish, these leave a blank behind. The letters on
    // both sides keep that blank from being trimmed as an edge.
    for (const char32_t c : {U'\u202a', U'\u202b', U'\u202c', U'\u202d', U'\u202e', U'\u2066',
                             U'\u2067', U'\u2068', U'\u2069', U'\u200e', U'\u200f', U'\u061c'}) {
        std::string declared = "a";
        appendUtf8(declared, c);
        declared += "b";
        EXPECT_EQ(tableName(declared, {}), "a b") << static_cast<unsigned>(c);
    }
}

// Whatever was declared, the name is one that a view can show as a speaker and nobody else holds.
TEST(TableName, AnyDeclaredNameGivesAFreeDrawableName) {
    // The fixed seed gives the same names on every run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 rng(20240607);
    // Pieces can join into something new: "\xe3" followed by two "\x85" is one valid code point,
    // while each alone is ill-formed. Likewise " ", ":" and " " can build the separator that no
    // single piece brought.
    const std::vector<std::string> pieces = {
        " ",       ":",  " : ",    "\n",   "\u202e", "\u2069", "\xff",   "\xe3", "a",    "Host",
        "DiceBot", "日", "\u00a0", "\x85", "\u0085", "\u200b", "\uff1e", ">",    "HOST", "\ufe0f"};
    Names others = {"Host", "Host (2)", "User"};
    for (int round = 0; round < 3000; ++round) {
        std::string declared;
        // Zero pieces give the empty name, and sixty can go well past the byte limit, so both ends
        // are reached.
        const int length = std::uniform_int_distribution<int>(0, 60)(rng);
        for (int i = 0; i < length; ++i)
            declared +=
                pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];

        const std::string name = tableName(declared, others);
        ASSERT_LE(name.size(), MaxNameBytes) << testing::PrintToString(declared);
        // Names are compared by nameIdentity and not by their bytes, since "HOST" and "Host"
        // differ in bytes but count as the same name.
        for (const std::string& other : others)
            EXPECT_NE(nameIdentity(name), nameIdentity(other)) << name << " draws as " << other;
        EXPECT_FALSE(isDiceBotName(name)) << name;
        EXPECT_EQ(name.find(" : "), std::string::npos) << name;
        // A blank and a colon at the end would do harm once the line's own separator follows: "Bob
        // :" would give "Bob : : hi", which splits after "Bob".
        EXPECT_FALSE(name.ends_with(" :") || name.ends_with(' ') || name.starts_with(' ')) << name;
        for (std::size_t pos = 0; pos < name.size();) {
            const Utf8Step step = utf8Step(name, pos);
            // ASSERT ends the test at the first ill-formed byte, so the checks below only see code
            // points that were really decoded.
            ASSERT_TRUE(step.valid) << testing::PrintToString(name);
            EXPECT_FALSE(isControlCharacter(step.codePoint) || isBidiControl(step.codePoint) ||
                         isLineOrParagraphSeparator(step.codePoint) ||
                         isDefaultIgnorable(step.codePoint) || step.codePoint == U'>' ||
                         step.codePoint == U'\uff1e')
                << testing::PrintToString(name);
            pos += step.length;
        }
        // Each given name joins the others, so later rounds must number around earlier results.
        // The list starts with 3 names and is full after 37 rounds, which bounds the comparisons
        // in the rest.
        if (others.size() < 40)
            others.push_back(name);
    }
}

// Without a list of other names there is nothing to number against, but the trimming, the reserved
// names and the 100-byte cut already apply.
TEST(NormalizedName, IsTheNameBeforeTheSuffix) {
    EXPECT_EQ(normalizedName(" Host\n"), "Host");
    EXPECT_EQ(normalizedName("dicebot"), "User");
    EXPECT_EQ(normalizedName(std::string(120, 'b')), std::string(100, 'b'));
}

} // namespace
} // namespace tablelink
