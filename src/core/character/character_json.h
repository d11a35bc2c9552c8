#pragma once
// A character as the clipboard JSON that character-sheet sites export for web tables:
//   {"kind":"character","data":{"name":"…","color":"#rrggbb","commands":"CCB<=60 【目星】\n…",
//    "params":[{"label":"STR","value":"15"}],"status":[{"label":"HP","value":11,"max":11}],…}}
// Members this station has no use for are passed over. Plain palette text (anything that does
// not open a JSON object) is taken as the palette of a character named by the caller.

#include "core/character/character.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

// More than anyone pastes; a paste beyond it is refused before it is read.
inline constexpr std::size_t MaxCharacterTextBytes = 4 * 1024 * 1024;

// Either a whole character or what is wrong with the text; never part of one.
struct CharacterImport {
    std::optional<Character> character;
    std::string error;
};

// Whether `text` is read as a character's JSON; otherwise it is a plain palette ("{STR}" at its
// start is a palette's variable, not an object).
bool opensJsonObject(std::string_view text);

// `plainName` names the character of a plain palette text.
CharacterImport importCharacter(std::string_view text, std::string_view plainName);

// The JSON that importCharacter reads back to the same character, one member a line.
std::string exportCharacter(const Character& character);

} // namespace tablelink
