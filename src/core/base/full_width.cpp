/*
 * Maps code points one for one, so a converted text keeps its length and an index means the same
 * place in both.
 */
#include "core/base/full_width.h"

namespace tablelink {

namespace {

constexpr char32_t kFullWidthFirst = 0xFF01; // '！'
constexpr char32_t kFullWidthLast = 0xFF5E;  // '～'
// The distance is the same for the whole block: '７' is U+FF17, and less 0xFEE0 that is 0x37, '7'.
constexpr char32_t kFullWidthOffset = 0xFF01 - 0x21;
constexpr char32_t kIdeographicSpace = 0x3000;
constexpr char32_t kMinusSign = 0x2212;

} // namespace

char32_t halfWidthOf(char32_t c) {
    if (c >= kFullWidthFirst && c <= kFullWidthLast) {
        return c - kFullWidthOffset;
    }
    if (c == kIdeographicSpace) {
        return U' ';
    }
    if (c == kMinusSign) {
        return U'-';
    }
    return c;
}

std::u32string toHalfWidth(std::u32string_view text) {
    std::u32string half(text);
    for (char32_t& c : half) {
        c = halfWidthOf(c);
    }
    return half;
}

} // namespace tablelink
