#pragma once
// UTF-8 read one code point at a time, for the guards that clean names and chat lines. Station
// texts are bytes; where they are not UTF-8, each maximal ill-formed subpart (the unit that one
// U+FFFD replaces, as Unicode recommends) is reported as such.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

struct Utf8Step {
    char32_t codePoint; // U+FFFD when !valid
    std::size_t length; // at least 1
    bool valid;
};

// The code point that starts at `pos`, which must be inside `text`. Overlong forms, surrogates and
// values above U+10FFFF are ill-formed.
Utf8Step utf8Step(std::string_view text, std::size_t pos);

void appendUtf8(std::string& out, char32_t codePoint);

// No byte above 0x7F: the text is the same in every code page the wire knows.
bool isAscii(std::string_view text);

inline constexpr char32_t ReplacementCharacter = U'\uFFFD';

// None when `bytes` is not well-formed UTF-8, so that a line from a station with another
// encoding is never half read.
std::optional<std::u32string> decodeUtf8(std::string_view bytes);
std::string encodeUtf8(std::u32string_view text);

} // namespace tablelink
