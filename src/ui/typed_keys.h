#pragma once
// Keys as the key filters of the fields see them: the characters a key press types.

#include <string>

class QKeyEvent;

namespace tablelink {

inline constexpr char32_t kBackspace = 8;
inline constexpr char32_t kCarriageReturn = 13;
inline constexpr char32_t kEscape = 27;

// The characters that a key press types: backspace, carriage return and escape from their keys,
// control codes 1 to 26 from Ctrl with a letter, otherwise the printable text. Empty for keys that
// type nothing (arrows, Delete, Home, other shortcuts); those reach the field unfiltered.
std::u32string typedCharacters(const QKeyEvent& event);

} // namespace tablelink
