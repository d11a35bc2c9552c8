#pragma once
// A participant speaking as a character: "CHARACTER (NAME) : text". The server takes that form
// from a row only with the row's own name in the brackets (the name its connection declared, or
// the one its row shows), and only for a character that may be a speaker at the table: a name as
// the table would make it (CharacterName's rules, in the table's normal form) that is not another
// participant's name, and that with the brackets does not read as another participant's name.
// An accepted line is relayed with the row's name in the brackets; a refused one under the row's
// name alone, so that nobody speaks as another participant through a character. Depends on the
// standard library alone.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

struct CharacterLine {
    std::string line;                   // as it is relayed
    std::optional<std::string> refusal; // why the character was not taken
};

// None when `line` is not the character form for row `row` of `rows`; the caller then treats it as
// any other line.
std::optional<CharacterLine> characterLine(std::string_view line, std::string_view declaredName,
                                           int row, const std::vector<std::string>& rows);

// The name a line of row `row` is spoken under, as the server relayed it: the row's name, or
// "CHARACTER (ROWNAME)"; none when the line begins with neither.
std::optional<std::string> relayedSpeaker(std::string_view line, int row,
                                          const std::vector<std::string>& rows);

} // namespace tablelink
