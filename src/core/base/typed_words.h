#pragma once
// The words of a typed chat text, found on its bytes so that a text in another encoding is still
// split safely. A blank is a byte 0x00..0x20 or the full-width blank U+3000; no byte of a UTF-8
// multi-byte character is below 0x80, so a blank byte never sits inside a character.

#include <cstddef>
#include <string_view>

namespace tablelink {

// The position of the first blank at or after `from`, or the text's size.
std::size_t wordEnd(std::string_view text, std::size_t from);
// The position of the first byte at or after `from` that does not start a blank.
std::size_t blanksEnd(std::string_view text, std::size_t from);

} // namespace tablelink
