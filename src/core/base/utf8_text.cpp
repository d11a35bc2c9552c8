/*
 * Reads and writes UTF-8. utf8Step judges the one sequence at a position, and decodeUtf8 walks a
 * text with it, moving on by each step's length and giving up at the first ill-formed one.
 * encodeUtf8 goes the other way through appendUtf8.
 */
#include "core/base/utf8_text.h"

#include <cstdint>
#include <cstring>

namespace tablelink {

namespace {

struct Range {
    unsigned char low;
    unsigned char high;
};

constexpr Range kTrail{0x80, 0xBF};

} // namespace

// Eight bytes at a time: it runs over every relayed line.
bool isAscii(std::string_view text) {
    constexpr std::uint64_t HighBits = 0x8080808080808080u;
    std::size_t pos = 0;
    for (; pos + 8 <= text.size(); pos += 8) {
        std::uint64_t word;
        // memcpy works at any alignment, which a cast pointer would not. Byte order does not
        // matter, as the mask is the same for each byte.
        std::memcpy(&word, text.data() + pos, 8);
        if ((word & HighBits) != 0)
            return false;
    }
    // The last bytes, at most seven, that do not fill a word.
    for (; pos < text.size(); ++pos) {
        if (static_cast<unsigned char>(text[pos]) >= 0x80)
            return false;
    }
    return true;
}

Utf8Step utf8Step(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return {lead, 1, true};

    // Well-formed sequences: the lead fixes the length and the range of the second byte.
    std::size_t length = 0;
    Range second = kTrail;
    char32_t value = 0;
    // C0 and C1 are left out: they could only start overlong forms of values below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        // After E0, a second byte below A0 would be an overlong form; after ED, one above 9F would
        // make a surrogate.
        if (lead == 0xE0)
            second = {0xA0, 0xBF};
        else if (lead == 0xED)
            second = {0x80, 0x9F};
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        // After F0, a second byte below 90 would be an overlong form; after F4, one above 8F would
        // pass U+10FFFF.
        if (lead == 0xF0)
            second = {0x90, 0xBF};
        else if (lead == 0xF4)
            second = {0x80, 0x8F};
    } else {
        return {ReplacementCharacter, 1, false};
    }

    // A failure at byte i returns the length i, so that byte is read again as a possible lead. E3
    // 81 41 gives an ill-formed step of 2, and then "A".
    for (std::size_t i = 1; i < length; ++i) {
        const Range range = i == 1 ? second : kTrail;
        if (pos + i >= text.size())
            return {ReplacementCharacter, i, false};
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (byte < range.low || byte > range.high)
            return {ReplacementCharacter, i, false};
        // For E3 81 82 the value goes from 3 to 0xC1 and then to 0x3042.
        value = (value << 6) | (byte & 0x3F);
    }
    return {value, length, true};
}

void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
    std::u32string text;
    // A code point takes at least one byte, so the byte count is room enough.
    text.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Utf8Step step = utf8Step(bytes, pos);
        if (!step.valid)
            return std::nullopt;
        text += step.codePoint;
        pos += step.length;
    }
    return text;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : text)
        appendUtf8(bytes, c);
    return bytes;
}

} // namespace tablelink
