#pragma once
// Where the station's log files go unless its user names another folder.

#include <string>

namespace tablelink {

// Names the application "tablelink" without an organisation, so that the user's data folder is
// ~/.local/share/tablelink. Call after the application object exists.
void nameApplication();
// "<the user's data folder>/logs", e.g. ~/.local/share/tablelink/logs.
std::string defaultLogFolder();

} // namespace tablelink
