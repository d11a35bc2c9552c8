#pragma once
// Whether a chat line calls on this station's user: its text names the user's row or one of the
// user's characters. ASCII letters match in any case; a name shorter than two characters never
// matches, or "A" would be called by every article.

#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

bool mentionsAny(std::string_view text, const std::vector<std::string>& names);

} // namespace tablelink
