/*
 * Pins down how lists of rows become comma text and back, including malformed and cut input.
 * Tables of cases drive three suites: one checks both directions, one decoding alone, and one
 * texts that stop inside a quoted row, where the decoded rows are paired with endsInOpenQuote.
 * Plain tests then join messages, nest one list in another, and send random rows and megabyte
 * inputs through the same functions.
 */
#include "core/wire/comma_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;
using namespace std::string_literals;

struct Case {
    std::string wire;
    Rows rows;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* os) {
    *os << testing::PrintToString(c.wire) << " <-> " << testing::PrintToString(c.rows);
}

class CommaTextEncode : public testing::TestWithParam<Case> {};

// Both directions are checked, so a wire belongs here only in the exact form the encoder writes.
TEST_P(CommaTextEncode, WritesTheWireText) {
    EXPECT_EQ(encodeCommaText(GetParam().rows), GetParam().wire);
    EXPECT_EQ(decodeCommaText(GetParam().wire), GetParam().rows);
}

// An empty row is written as nothing beside its comma, but a list of one empty row becomes '""',
// since the empty text already stands for the empty list.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, CommaTextEncode,
    testing::Values(Case{R"(Message,"User 1 : hello, world")",
                         {"Message", "User 1 : hello, world"}},
                    Case{R"(Message,"Guest : say ""hi""")", {"Message", R"(Guest : say "hi")"}},
                    Case{R"("User 1",Guest)", {"User 1", "Guest"}},
                    Case{R"(UserList,"""User 1"",Guest")", {"UserList", R"("User 1",Guest)"}},
                    Case{R"("")", {""}}, Case{R"(UserList,"""""")", {"UserList", R"("")"}},
                    Case{"ReNameUser,", {"ReNameUser", ""}},
                    Case{"GMMode,True", {"GMMode", "True"}}, Case{"", {}}, Case{",", {"", ""}},
                    Case{",a,", {"", "a", ""}},
                    Case{"\"tab\there\",\"line\r\nbreak\"", {"tab\there", "line\r\nbreak"}},
                    Case{"日本語,\"名前 です\"", {"日本語", "名前 です"}}));

class CommaTextDecode : public testing::TestWithParam<Case> {};

TEST_P(CommaTextDecode, ReadsTheRows) {
    EXPECT_EQ(decodeCommaText(GetParam().wire), GetParam().rows);
    EXPECT_FALSE(endsInOpenQuote(GetParam().wire));
}

// A closing quote ends its row without a comma, so '"ab"cd' gives two rows. A final comma adds an
// empty row only as the last byte: 'a,' gives two rows, 'a, ' one. Control bytes such as 0x1f part
// rows like a blank, while 0x7f belongs to its row.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, CommaTextDecode,
    testing::Values(Case{"GMMode, True", {"GMMode", "True"}}, Case{"a b,c", {"a", "b", "c"}},
                    Case{R"("ab"cd,ef)", {"ab", "cd", "ef"}}, Case{"a,", {"a", ""}},
                    Case{"a, ", {"a"}}, Case{",", {"", ""}}, Case{R"("")", {""}}, Case{"", {}},
                    Case{" \t\r\n", {}}, Case{"a,,", {"a", "", ""}}, Case{R"(""a)", {"", "a"}},
                    Case{R"("a""""b")", {R"(a""b)"}},
                    Case{"\x01"
                         "a\x7f\x20\x1f"
                         "b",
                         {"a\x7f", "b"}},
                    Case{"\xff\x80,\xe3\x81\x82", {"\xff\x80", "\xe3\x81\x82"}},
                    // The text ends at its first zero byte, and a comma before it is the last byte.
                    Case{"a\0,b"s, {"a"}}, Case{"a,\0b"s, {"a", ""}},
                    Case{"\"a b\"\0\"c"s, {"a b"}}, Case{"\0a,b"s, {}}));

TEST(CommaText, RawGameMasterTextsDecodeLikeTheirEncodedForms) {
    const std::string rawTrue("\x47\x4D\x4D\x6F\x64\x65\x2C\x20\x54\x72\x75\x65", 12);
    const std::string rawFalse("\x47\x4D\x4D\x6F\x64\x65\x2C\x20\x46\x61\x6C\x73\x65", 13);
    EXPECT_EQ(rawTrue, "GMMode, True");
    EXPECT_EQ(rawFalse, "GMMode, False");
    // The encoder writes no blank after the comma, so the two texts differ in bytes but must give
    // the same rows.
    EXPECT_EQ(decodeCommaText(rawTrue), decodeCommaText(encodeCommaText({"GMMode", "True"})));
    EXPECT_EQ(decodeCommaText(rawFalse), (Rows{"GMMode", "False"}));
}

TEST(CommaText, MessagesReadTogetherDecodeAsOneList) {
    // The closing quote ends the last row, so GMUser starts a row of its own with no separator
    // between the messages.
    EXPECT_EQ(decodeCommaText(R"(UserList,"""User 1"",Guest")"
                              "GMUser,0"),
              (Rows{"UserList", R"("User 1",Guest)", "GMUser", "0"}));
    // A plain last row runs into the next command.
    EXPECT_EQ(decodeCommaText("GMMode, True"
                              "GMUser,2"),
              (Rows{"GMMode", "TrueGMUser", "2"}));
    EXPECT_EQ(decodeCommaText(encodeCommaText({"Message", "a : b c"}) +
                              encodeCommaText({"Message", "d : e f"})),
              (Rows{"Message", "a : b c", "Message", "d : e f"}));
}

TEST(CommaText, DoubleEncodedUserListGivesBackTheNames) {
    const std::vector<Rows> lists = {
        {"User 1", "Guest"}, {"a,b", R"(say "hi")", "", " lead", "名前"}, {""}, {}, {"", ""}};
    for (const Rows& names : lists) {
        // The inner list travels as one row. For no names that row is empty, for one empty name it
        // is '""', so the two lists stay apart.
        const std::string wire = encodeCommaText({"UserList", encodeCommaText(names)});
        const Rows message = decodeCommaText(wire);
        ASSERT_EQ(message.size(), 2u) << wire;
        EXPECT_EQ(message[0], "UserList");
        EXPECT_EQ(decodeCommaText(message[1]), names) << wire;
    }
}

class CommaTextOpenQuote : public testing::TestWithParam<Case> {};

// A quoted row left open keeps the rest of the text, '""' read as one, minus its last byte.
TEST_P(CommaTextOpenQuote, KeepsTheRestButItsLastByte) {
    EXPECT_EQ(decodeCommaText(GetParam().wire), GetParam().rows);
    EXPECT_TRUE(endsInOpenQuote(GetParam().wire));
}

// In '"ab""' the pair reads as one quote, which gives 'ab"', and dropping the last byte leaves
// 'ab'. A lone '"' has no byte to drop and still yields an empty row.
INSTANTIATE_TEST_SUITE_P(
    SplitMessages, CommaTextOpenQuote,
    testing::Values(Case{R"(")", {""}}, Case{R"("a)", {""}}, Case{R"("ab)", {"a"}},
                    Case{R"(Message,"User 1 : hel)", {"Message", "User 1 : he"}},
                    Case{R"(a "b c)", {"a", "b "}}, Case{R"("ab"")", {"ab"}}, Case{R"(""")", {""}},
                    Case{R"("a""b)", {R"(a")"}},
                    Case{R"(UserList,"""User 1"",Gu)", {"UserList", R"("User 1",G)"}},
                    // The zero byte ends the text, so the byte before it is the one dropped.
                    Case{"\"abc\0def\""s, {"ab"}}, Case{"\"a\0\"\""s, {""}},
                    Case{"\"ab\"\"\0\""s, {"ab"}}));

TEST(CommaText, ClosedQuotesAreNotOpen) {
    for (std::string_view wire : {R"("ab")", R"("""")", R"("a""b")", R"("a" "b")", "a,b", ""}) {
        EXPECT_FALSE(endsInOpenQuote(wire)) << wire;
    }
    EXPECT_EQ(decodeCommaText(R"("""")"), (Rows{R"(")"}));
}

// Rows drawn from the bytes that matter to the codec, plus any byte but zero.
std::string randomRow(std::mt19937& rng) {
    static const std::vector<std::string> pieces = {
        " ", ",", "\"", "\"\"", "\r\n", "\n", "\t", "a", "User 1", "日本語", "\x81\x40", "\xff"};
    std::string row;
    const int length = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int i = 0; i < length; ++i) {
        // About one piece in four is a single byte. Zero is left out because the decoder would end
        // the text there and the row would not come back.
        if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
            row += static_cast<char>(std::uniform_int_distribution<int>(0x01, 0xFF)(rng));
        } else {
            row += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
        }
    }
    return row;
}

TEST(CommaText, DecodingTheEncodingGivesBackTheRows) {
    std::mt19937 rng(20240531);
    for (int i = 0; i < 5000; ++i) {
        Rows rows(std::uniform_int_distribution<std::size_t>(0, 6)(rng));
        for (std::string& row : rows) {
            // About one row in five stays empty, so that empty rows also turn up first, last and
            // alone.
            if (std::uniform_int_distribution<int>(0, 4)(rng) != 0) {
                row = randomRow(rng);
            }
        }
        const std::string wire = encodeCommaText(rows);
        ASSERT_EQ(decodeCommaText(wire), rows) << wire;
        ASSERT_FALSE(endsInOpenQuote(wire)) << wire;
    }
}

// Large inputs of one kind of byte must run through; the timeout of the test run is the bound.
TEST(CommaText, LargeInputsRunThrough) {
    constexpr std::size_t size = std::size_t{1} << 20;
    // Each comma parts two rows, so n commas give n + 1 empty ones.
    EXPECT_EQ(decodeCommaText(std::string(size, ',')).size(), size + 1);
    EXPECT_TRUE(decodeCommaText(std::string(size, ' ')).empty());

    // An odd count of quotes after the first: pairs all the way, then the closing quote.
    const Rows quotes = decodeCommaText(std::string(size, '"'));
    ASSERT_EQ(quotes.size(), 1u);
    // Of 1,048,576 quotes the first opens the row and the last closes it; the 1,048,574 between
    // them are 524,287 pairs, which is size / 2 - 1. With one quote fewer, only pairs follow the
    // first and the row stays open.
    EXPECT_EQ(quotes[0], std::string(size / 2 - 1, '"'));
    EXPECT_FALSE(endsInOpenQuote(std::string(size, '"')));
    EXPECT_TRUE(endsInOpenQuote(std::string(size - 1, '"')));

    std::mt19937 rng(7);
    std::string noise(size, '\0');
    // Every zero is overwritten, since one left in would end the text early and the rest would go
    // unread.
    for (char& c : noise) {
        c = static_cast<char>(std::uniform_int_distribution<int>(0x01, 0xFF)(rng));
    }
    const Rows rows = decodeCommaText(noise);
    EXPECT_FALSE(rows.empty());
}

} // namespace
} // namespace tablelink
