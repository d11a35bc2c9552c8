#pragma once
// "OPEN#3": the request to show secret result 3 to everyone.

#include <optional>
#include <string_view>

namespace tablelink {

// The number when the typed text's first word is OPEN#n, letters in any case and full-width forms
// read as half-width ones; n is decimal and fits an int (0 included: the table answers that it has
// no such result). None for every other text.
std::optional<int> parseRevealRequest(std::string_view typed);

} // namespace tablelink
