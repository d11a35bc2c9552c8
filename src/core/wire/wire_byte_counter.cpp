#include "core/wire/wire_byte_counter.h"

namespace tablelink {

namespace {

// Shift-JIS bytes of a character that came from Shift-JIS.
std::size_t shiftJisBytes(char32_t c) {
    if (c < 0x80)
        return 1;
    // Where a variant puts the yen sign and the overline at 0x5C and 0x7E.
    if (c == 0xA5 || c == 0x203E)
        return 1;
    if (c >= 0xFF61 && c <= 0xFF9F) // half-width kana
        return 1;
    if (c == 0xFFFD) // what one byte that did not decode became
        return 1;
    return 2;
}

} // namespace

std::size_t WireByteCounter::add(std::string_view bytes) {
    if (m_charset == WireCharset::Utf8)
        return bytes.size();
    std::size_t count = 0;
    for (const char c : bytes)
        count += add(c);
    return count;
}

std::size_t WireByteCounter::add(char c) {
    if (m_charset == WireCharset::Utf8)
        return 1;
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80 && m_pending > 0) {
        m_codePoint = (m_codePoint << 6) | (byte & 0x3F);
        return --m_pending == 0 ? shiftJisBytes(m_codePoint) : 0;
    }
    // A character left unfinished counts as one byte, so that no byte goes uncounted for long.
    const std::size_t unfinished = m_pending > 0 ? 1 : 0;
    m_pending = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    if (m_pending == 0)
        return unfinished + 1; // ASCII, or a byte that begins no character
    m_codePoint = byte & (0x3F >> m_pending);
    return unfinished;
}

std::size_t wireBytesOf(std::string_view bytes, WireCharset charset) {
    return WireByteCounter(charset).add(bytes);
}

} // namespace tablelink
