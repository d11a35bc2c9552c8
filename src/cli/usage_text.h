#pragma once
// What `--help` and `--version` print, and the line that follows a wrong command line.

#include <string>
#include <string_view>

namespace tablelink {

// The full usage of the program ("") or of one subcommand ("serve", "join", "roll",
// "verify"), for
// standard output.
std::string usageText(std::string_view subcommand);
// "tablelink 0.2.0", the project's version.
std::string versionText();

inline constexpr std::string_view kSeeHelpLine = "Try 'tablelink --help' for more information.";

} // namespace tablelink
