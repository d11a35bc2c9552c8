#include "core/wire/wire_byte_counter.h"

#include <gtest/gtest.h>

#include <string>

namespace tablelink {
namespace {

struct CountCase {
    const char* name;
    std::string utf8;
    std::size_t shiftJisBytes;
};

class WireByteCount : public testing::TestWithParam<CountCase> {};

// Whatever the cuts, a text counts the bytes Shift-JIS gave it; UTF-8 counts itself.
TEST_P(WireByteCount, IsTheShiftJisLengthInAnyCuts) {
    const std::string& text = GetParam().utf8;
    EXPECT_EQ(wireBytesOf(text, WireCharset::ShiftJis), GetParam().shiftJisBytes);
    EXPECT_EQ(wireBytesOf(text, WireCharset::Utf8), text.size());
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        WireByteCounter counter(WireCharset::ShiftJis);
        const std::size_t count = counter.add(std::string_view(text).substr(0, cut)) +
                                  counter.add(std::string_view(text).substr(cut));
        EXPECT_EQ(count, GetParam().shiftJisBytes) << "cut " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WireByteCount,
    testing::Values(CountCase{"Ascii", "Message,\"a : b\"\n", 16},
                    CountCase{"HalfWidthKana", "\uFF71\uFF72\uFF9F", 3},
                    CountCase{"KanaAndKanji", "\u3042\u6F22", 4},
                    CountCase{"FullWidthForm", "\uFF21", 2},
                    CountCase{"YenSignAndOverline", "\u00A5\u203E", 2},
                    CountCase{"Replacement", "\uFFFD", 1}, CountCase{"Greek", "\u03B1", 2},
                    // Bytes that no decoder gives: each still counts, so memory stays bounded.
                    CountCase{"LeadBytesOnly", "\xE3\xE3\xE3", 2},
                    CountCase{"StrayContinuation", "\x80\x80", 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tablelink
