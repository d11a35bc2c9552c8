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

// The form the table gives names (core/base/display_name.h) of the trimmed `name`: what a
// character read from a sheet is called, once characterNameProblem found nothing wrong with it.
std::string characterNameForm(std::string_view name);

} // namespace tablelink
