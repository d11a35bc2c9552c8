#pragma once
// The name the server gives a participant's row, made from the name its connection declared:
// its display form (core/base/display_name.h), "User" for an empty name or one of the dice's, as
// the stations of the table read it back from the wire, and unique among the other rows by
// identity (case and width aside): a taken name gets " (2)", " (3)" ..., the first free number,
// within MaxNameBytes.

#include "core/base/display_name.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

inline constexpr std::string_view FallbackName = "User";

// A text as the stations of the table read it once it has crossed the wire: over Shift-JIS, '?'
// for what the code page has no form for (U+FFFD of bytes that did not decode included).
using WireReading = std::function<std::string(std::string_view)>;

// `otherNames` are the names of every row but the one being named. Without `wire`, the text is
// read as sent (UTF-8).
std::string tableName(std::string_view declared, const std::vector<std::string>& otherNames,
                      const WireReading& wire = {});

// The name before the uniqueness suffix.
std::string normalizedName(std::string_view declared);

} // namespace tablelink
