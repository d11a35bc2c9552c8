/*
 * Feeds byte strings to lineText() and compares the whole result, which has to be a single line of
 * valid UTF-8. Control characters and line separators become blanks, bytes that form no character
 * become U+FFFD, and other text passes unchanged, markup characters included.
 */
#include "core/base/line_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tablelink {
namespace {

struct TextCase {
    const char* name;
    std::string bytes;
    std::string expected;
    // GoogleTest finds this by the argument's type and prints the case name instead of the raw
    // bytes, which hold zeros, escapes and broken sequences.
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class LineText : public testing::TestWithParam<TextCase> {};

TEST_P(LineText, IsOneLineOfUtf8) {
    EXPECT_EQ(lineText(GetParam().bytes), GetParam().expected);
}

// U+FFFD in UTF-8. How often it is expected shows where reading resumes: a sequence cut short
// gives one, but a surrogate's three bytes give three, because the second byte cannot follow the
// first.
const std::string Fffd = "\xEF\xBF\xBD";

// Blanks count characters, not bytes: CR, LF and tab give three, the two bytes of U+0085 just one.
// Literals are split after an escape where the next letter, such as b or c, would be read as a
// further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LineText,
    testing::Values(TextCase{"Printable", "Alice : 2d6+1 <b>&\"'", "Alice : 2d6+1 <b>&\"'"},
                    TextCase{"Japanese", "アリス : こんにちは", "アリス : こんにちは"},
                    TextCase{"FourByte", "\xF0\x9F\x8E\xB2 roll", "\xF0\x9F\x8E\xB2 roll"},
                    TextCase{"LineBreaksAndTabs", "a\nb\r\n\tc", "a b   c"},
                    TextCase{"ZeroAndEscapeAndDel", std::string("a\0b\x1b[31m\x7f", 9),
                             "a b [31m "},
                    TextCase{"C1ControlsAndNextLine",
                             "a\xC2\x85"
                             "b\xC2\x9B"
                             "c",
                             "a b c"},
                    TextCase{"NoBreakSpaceStays",
                             "a\xC2\xA0"
                             "b",
                             "a\xC2\xA0"
                             "b"},
                    TextCase{"LineAndParagraphSeparators",
                             "a\xE2\x80\xA8"
                             "b\xE2\x80\xA9"
                             "c",
                             "a b c"},
                    TextCase{"LoneByte",
                             "a\xFF"
                             "b",
                             "a" + Fffd + "b"},
                    TextCase{"TruncatedAtEnd", "a\xE3\x81", "a" + Fffd},
                    TextCase{"TruncatedInside",
                             "\xE3\x81"
                             "A",
                             Fffd + "A"},
                    TextCase{"Overlong", "\xC0\xAF", Fffd + Fffd},
                    TextCase{"Surrogate", "\xED\xA0\x80", Fffd + Fffd + Fffd},
                    TextCase{"AboveUnicode", "\xF4\x90\x80\x80", Fffd + Fffd + Fffd + Fffd},
                    TextCase{"ShiftJis", "\x83\x41\x83\x8A", Fffd + "A" + Fffd + Fffd}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tablelink
