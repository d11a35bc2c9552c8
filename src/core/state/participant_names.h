#pragma once
// The name the server gives a participant's row, made from the name its connection declared.
// The name is what says who speaks, in the participant list and before every chat line, so:
//   - bytes that are not UTF-8 become U+FFFD, one per maximal ill-formed subpart, the way every
//     view shows them; two names that look the same are then the same bytes;
//   - control characters (C0, DEL, C1), U+2028, U+2029 and bidi controls become blanks;
//   - blanks and invisible spaces at either end are trimmed (a name that differs from another by
//     an edge blank would look the same); inner blanks are kept;
//   - an empty name, or one that begins with "DiceBot" in any ASCII case (reserved for the dice),
//     becomes "User";
//   - blanks before a colon that a blank follows, or that ends the name, are removed ("Al : ice"
//     becomes "Al: ice"): a view splits a chat line at its first " : ", so a name never holds one;
//   - at most MaxNameBytes bytes, cut at a code point;
//   - unique among the other rows: a taken name gets " (2)", " (3)" ..., the first free number,
//     within the same byte limit.
// Depends on the standard library alone.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

inline constexpr std::size_t MaxNameBytes = 100;
inline constexpr std::string_view FallbackName = "User";

// `otherNames` are the names of every row but the one being named.
std::string tableName(std::string_view declared, const std::vector<std::string>& otherNames);

// The name before the uniqueness suffix.
std::string normalizedName(std::string_view declared);

} // namespace tablelink
