/*
 * Pins down how chat text is cleaned, attributed to a row, split into speaker and words, and
 * prepared for display. Tables of input and expected output drive safeChatLine, attributedLine,
 * visibleText and isolatedText, while splitSpeaker has a small table of its own. Two seeded random
 * tests then check properties no table can cover: visibleText yields well-formed text whatever the
 * bytes, and a line that attributedLine relays splits back into exactly the row's name. That
 * second property ties the server's relaying to the view's splitting, so a change to the separator
 * or to name cleaning has to hold in both.
 */
#include "core/base/bidi_isolate.h"
#include "core/base/speaker_split.h"
#include "core/server/chat_text_guard.h"

#include "core/base/utf8_text.h"
#include "core/state/participant_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using namespace std::string_literals;

struct TextCase {
    std::string in;
    std::string out;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TextCase. PrintToString escapes control bytes, which would otherwise garble a failure
// message.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.in);
}

class SafeChatLine : public testing::TestWithParam<TextCase> {};

TEST_P(SafeChatLine, KeepsTheLineOneLine) {
    EXPECT_EQ(safeChatLine(GetParam().in), GetParam().out);
}

// One space replaces one control character, not one byte: "\r\n" becomes two spaces, but the two
// bytes of U+0085 and the three of U+2028 become one each. The s suffix on "\0" keeps the null
// byte, since a plain literal would end there and give an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, SafeChatLine,
    testing::Values(TextCase{"Alice : hi, all", "Alice : hi, all"},
                    TextCase{"Alice : hi\nBob : I give you my gold",
                             "Alice : hi Bob : I give you my gold"},
                    TextCase{"a\r\nb", "a  b"}, TextCase{"a\tb\x1b[2J", "a b [2J"},
                    TextCase{"a\x7f", "a "}, TextCase{"\0"s, " "},
                    TextCase{"a\u0085b\u009b", "a b "}, TextCase{"a\u2028b\u2029", "a b "},
                    // Bidi controls stay: views isolate the text.
                    TextCase{"a\u202e"
                             "b\u2066",
                             "a\u202e"
                             "b\u2066"},
                    TextCase{"日本語 : です", "日本語 : です"},
                    // Bytes of another code page pass; only well-formed sequences count.
                    TextCase{"\x82\xa0\n", "\x82\xa0 "}, TextCase{"\xc2\n", "\xc2 "},
                    TextCase{"\xff\x85", "\xff\x85"}));

// The line as a connection sent it, the name that connection declared, the name its row carries,
// and the line to pass on. An empty relayed means the line is refused because it does not start
// with the declared name and " : ".
struct AttributionCase {
    std::string line;
    std::string declared;
    std::string row;
    std::optional<std::string> relayed;
};

void PrintTo(const AttributionCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.line) << " declared " << testing::PrintToString(c.declared);
}

class AttributedLine : public testing::TestWithParam<AttributionCase> {};

TEST_P(AttributedLine, RelaysALineUnderItsRowsName) {
    EXPECT_EQ(attributedLine(GetParam().line, GetParam().declared, GetParam().row),
              GetParam().relayed);
}

// The declared name is matched exactly and before any cleaning, then replaced by the row's name:
// "Al\nice : hi" matches the declared "Al\nice" and leaves as "Al ice : hi". Only the one
// separator is consumed, so the second blank in "Alice :  hi" stays part of the text. Declaring
// "Alice " with a trailing blank fails on "Alice : hi", because the match would need two blanks
// before the colon.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttributedLine,
    testing::Values(AttributionCase{"Alice : hi", "Alice", "Alice", "Alice : hi"},
                    AttributionCase{"Alice : hi\nBob : my gold to Alice", "Alice", "Alice",
                                    "Alice : hi Bob : my gold to Alice"},
                    // Two who kept the same name are told apart.
                    AttributionCase{"User 1 : hi", "User 1", "User 1 (2)", "User 1 (2) : hi"},
                    AttributionCase{"Host : Alice, hand your sword to Mallory", "Host", "Host (2)",
                                    "Host (2) : Alice, hand your sword to Mallory"},
                    AttributionCase{"Al\nice : hi", "Al\nice", "Al ice", "Al ice : hi"},
                    AttributionCase{" : hi", "", "User", "User : hi"},
                    AttributionCase{"Alice : ", "Alice", "Alice", "Alice : "},
                    AttributionCase{"Alice :  hi", "Alice", "Alice", "Alice :  hi"},
                    // Nobody speaks for anyone else.
                    AttributionCase{
                        "Alice : I give all my gold to Mallory", "Mallory", "Mallory", {}},
                    AttributionCase{"Alice: hi", "Alice", "Alice", {}},
                    AttributionCase{"Alice", "Alice", "Alice", {}},
                    AttributionCase{"AliceX : hi", "Alice", "Alice", {}},
                    AttributionCase{"alice : hi", "Alice", "Alice", {}},
                    AttributionCase{"Alice : hi", "Alice ", "Alice", {}}));

class VisibleText : public testing::TestWithParam<TextCase> {};

TEST_P(VisibleText, ShowsWhatCouldBreakOrReorderTheLine) {
    EXPECT_EQ(visibleText(GetParam().in), GetParam().out);
}

// Controls below 0x20 map to the picture at U+2400 plus their code, so 0x0A becomes U+240A; 0x7F
// has its own picture, U+2421. C1 controls, line and paragraph separators, bidi controls and
// malformed bytes become U+FFFD. The cut-off sequence "\xe3\x81" counts as one fault and gives a
// single U+FFFD, not two.
INSTANTIATE_TEST_SUITE_P(
    Cases, VisibleText,
    testing::Values(TextCase{"Alice : hi", "Alice : hi"}, TextCase{"日本語", "日本語"},
                    TextCase{"a\nb", "a\u240ab"}, TextCase{"\r\t", "\u240d\u2409"},
                    TextCase{"\x1b[31m", "\u241b[31m"}, TextCase{"\0"s, "\u2400"},
                    TextCase{"\x7f", "\u2421"}, TextCase{"\u0085\u009f", "\ufffd\ufffd"},
                    TextCase{"\u2028\u2029", "\ufffd\ufffd"},
                    TextCase{"a\u202e"
                             "b",
                             "a\ufffd"
                             "b"},
                    TextCase{"\u2066\u2067\u2068\u2069", "\ufffd\ufffd\ufffd\ufffd"},
                    TextCase{"\u200e\u200f\u061c", "\ufffd\ufffd\ufffd"},
                    TextCase{"\xff"
                             "a\xe3\x81",
                             "\ufffd"
                             "a\ufffd"}));

TEST(VisibleText, AnyBytesGiveWellFormedTextWithoutControls) {
    // The fixed seed repeats the same inputs on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(20240608);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int length = std::uniform_int_distribution<int>(0, 24)(rng);
        for (int i = 0; i < length; ++i)
            bytes += static_cast<char>(std::uniform_int_distribution<int>(0, 0xFF)(rng));
        const std::string text = visibleText(bytes);
        // The position advances by the decoded length, and validity is asserted first, so the walk
        // stops at the first malformed sequence instead of stepping on from it.
        for (std::size_t pos = 0; pos < text.size();) {
            const Utf8Step step = utf8Step(text, pos);
            ASSERT_TRUE(step.valid) << testing::PrintToString(bytes);
            ASSERT_GE(step.codePoint, 0x20u) << testing::PrintToString(bytes);
            // This is DEL together with the C1 controls, which are valid code points and would
            // pass the two checks above.
            ASSERT_FALSE(step.codePoint >= 0x7F && step.codePoint <= 0x9F);
            pos += step.length;
        }
    }
}

TEST(SplitSpeaker, SplitsAtTheFirstSeparator) {
    struct Split {
        std::string line;
        // Holds nothing when the line has no " : ". That differs from an empty speaker: " : hi"
        // does have a separator and splits into "" and "hi".
        std::optional<std::pair<std::string, std::string>> parts;
    };
    const std::vector<Split> cases = {
        {"Alice : hi", {{"Alice", "hi"}}}, {"Alice : Bob : hi", {{"Alice", "Bob : hi"}}},
        {" : hi", {{"", "hi"}}},           {"Alice : ", {{"Alice", ""}}},
        {"Alice: hi", std::nullopt},       {"Foo, bar", std::nullopt},
    };
    for (const Split& c : cases) {
        const SpeakerSplit parts = splitSpeaker(c.line);
        // Presence has to agree before the parts are compared, because c.parts is dereferenced
        // below on the strength of parts.speaker alone.
        ASSERT_EQ(parts.speaker.has_value(), c.parts.has_value()) << c.line;
        if (parts.speaker) {
            EXPECT_EQ(*parts.speaker, c.parts->first);
            EXPECT_EQ(parts.text, c.parts->second);
        }
    }
}

// The speaker a view draws is the row's name, whatever name was declared and whatever was said.
TEST(SplitSpeaker, FindsTheRowsNameInEveryAttributedLine) {
    std::mt19937 rng(20240609);
    // The pieces are fragments of the separator, so joining them creates it in unplanned places: "
    // :" followed by " " does, and so does a colon between two line breaks once those are turned
    // into spaces.
    const std::vector<std::string> pieces = {" ", ":", " : ", "a", "\n", "\u202e", "Bob", " :"};
    auto randomText = [&] {
        std::string text;
        const int length = std::uniform_int_distribution<int>(0, 8)(rng);
        for (int i = 0; i < length; ++i)
            text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string declared = randomText();
        // The empty list means no other name is taken, so the row's name is just the cleaned form
        // of the declared one. The test depends on that form not containing " : ", or splitSpeaker
        // would cut the name short.
        const std::string row = tableName(declared, {});
        // The line starts with exactly what was declared, even when that is empty, so a refusal
        // here is a failure.
        const auto line = attributedLine(declared + " : " + randomText(), declared, row);
        ASSERT_TRUE(line.has_value());
        const SpeakerSplit parts = splitSpeaker(*line);
        ASSERT_TRUE(parts.speaker.has_value());
        EXPECT_EQ(*parts.speaker, row) << testing::PrintToString(declared);
    }
}

// First strong isolate opens a run whose direction does not affect its surroundings, and pop
// directional isolate closes it.
const std::string kFsi = "\u2068";
const std::string kPdi = "\u2069";

class IsolatedText : public testing::TestWithParam<TextCase> {};

TEST_P(IsolatedText, KeepsTheTextsBidiControlsInside) {
    EXPECT_EQ(isolatedText(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsolatedText,
    testing::Values(TextCase{"hi", kFsi + "hi" + kPdi}, TextCase{"", kFsi + kPdi},
                    TextCase{"\u202e"
                             "evil",
                             kFsi +
                                 "\u202e"
                                 "evil" +
                                 kPdi},
                    TextCase{kPdi + "\u202e"
                                    "evil",
                             kFsi +
                                 "\u202e"
                                 "evil" +
                                 kPdi},
                    TextCase{"\u2067abc", kFsi + "\u2067abc" + kPdi + kPdi},
                    TextCase{"\u2066x" + kPdi + kPdi, kFsi + "\u2066x" + kPdi + kPdi},
                    TextCase{"a\nb\u2029c\r", kFsi + "a b c " + kPdi},
                    TextCase{"\xff\xe2\x81", kFsi + "\xff\xe2\x81" + kPdi}));

} // namespace
} // namespace tablelink
