#pragma once
// Counts the bytes a text took on the wire from the UTF-8 it became on the way in. Over Shift-JIS
// a character is one byte or two, while its UTF-8 may be three (half-width kana: one byte on the
// wire, three here). The count is a lower bound of the wire's: a character whose Shift-JIS length
// depends on the code page's variant counts its shorter length, so that a message within a
// maximum on the wire is always within it here. Memory for a counted text stays below three
// times its count.

#include <cstddef>
#include <string_view>

#include "core/wire/wire_charset.h"

namespace tablelink {

class WireByteCounter {
public:
    explicit WireByteCounter(WireCharset charset = WireCharset::Utf8) : m_charset(charset) {}

    // The wire bytes these bytes complete; a character counts at its last byte.
    std::size_t add(std::string_view bytes);
    std::size_t add(char c);
    void reset() { m_pending = 0; }

private:
    WireCharset m_charset;
    char32_t m_codePoint = 0;
    int m_pending = 0; // continuation bytes still to come for the character begun
};

// The wire bytes of a whole text.
std::size_t wireBytesOf(std::string_view bytes, WireCharset charset);

} // namespace tablelink
