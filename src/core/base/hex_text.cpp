/*
 * Writes each byte as two digits, the high half first, and reads them back in the same order, so
 * bytesOfHex undoes hexOf. newRandomHex128 sends its 16 bytes through hexOf and returns 32 digits.
 */
#include "core/base/hex_text.h"

#include <array>
#include <cstdlib>

namespace tablelink {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string hexOf(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // A plain char may be negative, and its shifted value would then index before the table.
        // As unsigned, 0xA7 gives 'a' and '7'.
        const auto byte = static_cast<unsigned char>(c);
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0x0F];
    }
    return hex;
}

std::optional<std::string> bytesOfHex(std::string_view hex) {
    // Empty text has an even length and gives an empty string, which is not the same as none.
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        // One bad digit rejects the whole text; the bytes read so far are not returned.
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// arc4random_buf reports no failure, so there is no result to check.
std::string newRandomHex128() {
    std::array<char, 16> bytes{};
    ::arc4random_buf(bytes.data(), bytes.size());
    return hexOf(std::string_view(bytes.data(), bytes.size()));
}

} // namespace tablelink
