#pragma once
// Prints the station's events on standard output, one line each, flushed at once: readable
// lines, or one JSON object per line.

#include "core/state/station_state.h"
#include "core/wire/sockets.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

class HeadlessOutput : public StationObserver {
public:
    HeadlessOutput(bool json, std::FILE* out);

    // The mode event of the server names the port actually bound.
    void setServerSocket(const ServerSocket* server) { m_server = server; }
    // A chat event names the tab and the whisper of its line as the state places it.
    void setState(const StationState* state) { m_state = state; }

    void modeChanged(StationMode mode) override;
    void userListChanged(const UserList& users) override;
    void gmIndexChanged(int index) override;
    void gmRightsChanged(bool rights) override;
    // Chat lines as chat events, this station's notices as notice events.
    void chatLineAppended(const LogLine& line) override;
    // Every error report and message dialog that the windowed station would show.
    void error(std::string_view text);
    // The lines of `character`'s palette, numbered from 1 as /p takes them.
    void palette(std::string_view character, const std::vector<std::string>& lines);

private:
    void print(const std::string& line);

    bool m_json;
    std::FILE* m_out;
    const ServerSocket* m_server = nullptr;
    const StationState* m_state = nullptr;
};

} // namespace tablelink
