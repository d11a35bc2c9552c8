#pragma once
// The notices of this station about its characters and their palettes.

#include <string>
#include <vector>

namespace tablelink {

std::string unknownVariablesText(const std::vector<std::string>& names);
std::string recursiveVariablesText(const std::vector<std::string>& names);
std::string expansionTooLongText();

} // namespace tablelink
