/*
 * Checks UTF-8 one step at a time: utf8Step() reads the sequence at an offset, and appendUtf8()
 * has to turn each valid result back into the same bytes. A separate test places one high byte at
 * chosen offsets to see that isAscii() misses none of them.
 */
#include "core/base/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

struct StepCase {
    std::string bytes;
    char32_t codePoint;
    // Bytes to move on by, also for ill-formed input. E6 97 could still have become a character
    // and counts as 2, whereas E0 80 never could, so only E0 is taken and 80 is left for the next
    // step.
    std::size_t length;
    bool valid;
};

TEST(Utf8Step, ReadsWellFormedSequencesAndMaximalIllFormedSubparts) {
    const std::vector<StepCase> cases = {
        {"a", U'a', 1, true},
        {"\xc3\xa9", U'\u00e9', 2, true},
        {"\xe6\x97\xa5", U'\u65e5', 3, true},
        {"\xf0\x9f\x8e\xb2", U'\U0001f3b2', 4, true},
        {"\xf4\x8f\xbf\xbf", U'\U0010ffff', 4, true},
        {"\x80", ReplacementCharacter, 1, false},             // trail without lead
        {"\xc1\xbf", ReplacementCharacter, 1, false},         // overlong lead
        {"\xe0\x80\x80", ReplacementCharacter, 1, false},     // overlong
        {"\xed\xa0\x80", ReplacementCharacter, 1, false},     // surrogate
        {"\xf4\x90\x80\x80", ReplacementCharacter, 1, false}, // above U+10FFFF
        {"\xf5", ReplacementCharacter, 1, false},
        {"\xe6\x97", ReplacementCharacter, 2, false},      // cut short
        {"\xf0\x9f\x8ex", ReplacementCharacter, 3, false}, // broken by a plain byte
    };
    for (const StepCase& c : cases) {
        const Utf8Step step = utf8Step(c.bytes, 0);
        EXPECT_EQ(step.codePoint, c.codePoint) << testing::PrintToString(c.bytes);
        EXPECT_EQ(step.length, c.length) << testing::PrintToString(c.bytes);
        EXPECT_EQ(step.valid, c.valid) << testing::PrintToString(c.bytes);
        // Ill-formed input cannot make the round trip, as its replacement character encodes to
        // three other bytes.
        if (c.valid) {
            std::string encoded;
            appendUtf8(encoded, c.codePoint);
            EXPECT_EQ(encoded, c.bytes);
        }
    }
}

// A byte above 0x7F is found wherever it sits: in a whole word of eight, in the rest, last.
TEST(Utf8Text, AsciiIsTextWithoutAHighByte) {
    const std::string plain = "Alice : a line of plain ASCII, 2D6";
    EXPECT_TRUE(isAscii(plain));
    EXPECT_TRUE(isAscii(""));
    // The text has 34 bytes: 0 and 7 are the ends of the first word of eight, 8 opens the second,
    // 31 closes the fourth, and 33 is the last of the two bytes left over.
    for (std::size_t at :
         {std::size_t{0}, std::size_t{7}, std::size_t{8}, plain.size() - 3, plain.size() - 1}) {
        std::string text = plain;
        text[at] = '\xA1';
        EXPECT_FALSE(isAscii(text)) << "high byte at " << at;
        // Cutting at the high byte also varies the length: 34, 27, 26, 3 and 1 bytes.
        EXPECT_FALSE(isAscii(text.substr(at))) << "high byte first, from " << at;
    }
}

} // namespace
} // namespace tablelink
