#pragma once
// What a character's name may be: it is drawn as a speaker, so it follows the rules of a
// participant's name that do not depend on the table: well-formed UTF-8, 1 to MaxCharacterNameBytes
// bytes, no control, line or bidi control characters, no blanks at its ends, no " : " (a view
// splits a chat line at its first one), not beginning with "DiceBot" in any case or width. Whether
// it is another participant's name only the table can say.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

inline constexpr std::size_t MaxCharacterNameBytes = 100;

// What is wrong with `name`, as a sentence for the user; none when it may be used.
std::optional<std::string> characterNameProblem(std::string_view name);

// `name` without the blanks at its ends (blanks and the ideographic space).
std::string trimmedCharacterName(std::string_view name);

// The name a character declared as `declared` (typed, or read from a sheet) goes by: trimmed, in
// the form the table gives names (core/base/display_name.h); or why it cannot be one, a name
// that nothing is left of in that form included.
struct CharacterName {
    std::string name;
    std::optional<std::string> problem;
};
CharacterName characterNameFrom(std::string_view declared);

} // namespace tablelink
