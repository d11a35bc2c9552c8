#pragma once
// Characters as a Japanese input method types them in full-width mode (２Ｄ６＞＝７), read as the
// half-width characters they stand for.

#include <string>
#include <string_view>

namespace tablelink {

// U+FF01..U+FF5E give U+0021..U+007E, the full-width blank U+3000 gives a blank and the minus sign
// U+2212 (what some input methods type for a full-width hyphen) gives '-'; every other character
// stays as it is.
char32_t halfWidthOf(char32_t c);
std::u32string toHalfWidth(std::u32string_view text);

} // namespace tablelink
