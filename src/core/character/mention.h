#pragma once
// Whether a chat line calls on this station's user: its text names the user's row or one of the
// user's characters. ASCII letters match in any case; a name shorter than two characters never
// matches, or "A" would be called by every article.

#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

bool mentionsAny(std::string_view text, const std::vector<std::string>& names);

// Whether the chat line `line` of another speaker names `ownRow` or one of `ownCharacters`. The
// user's own lines, as themselves or a character, and the dice's lines (which name their roller)
// never do.
bool callsOn(std::string_view line, std::string_view ownRow,
             const std::vector<std::string>& ownCharacters);

} // namespace tablelink
