#pragma once
// Prints the station's events on standard output, one line each: readable lines, or one JSON
// object per line. What one pass of the event loop prints goes out together, at the end of that
// pass, so that a busy table costs one write for many lines instead of one each.

#include "core/state/station_state.h"
#include "core/wire/sockets.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

class HeadlessOutput : public StationObserver {
public:
    HeadlessOutput(bool json, std::FILE* out);
    // One JSON object per line, for a script.
    bool json() const { return m_json; }
    ~HeadlessOutput() override;
    HeadlessOutput(const HeadlessOutput&) = delete;
    HeadlessOutput& operator=(const HeadlessOutput&) = delete;

    // Called once after the first line a pass prints; it must have flush() run before the event
    // loop waits again. Without one, every line is flushed at once.
    void setFlushScheduler(std::function<void()> scheduleFlush) {
        m_scheduleFlush = std::move(scheduleFlush);
    }
    void flush();

    // The mode event of the server names the port actually bound.
    void setServerSocket(const ServerSocket* server) { m_server = server; }
    // The mode event of a TLS connection names the certificate's fingerprint.
    void setClientSocket(const ClientSocket* client) { m_client = client; }
    // A service's standard output goes to its journal: it prints no chat line, only the mode,
    // the notices and the errors.
    void setChatShown(bool shown) { m_chatShown = shown; }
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
    // The web page is served on `port` (serve --web).
    void webServing(std::uint16_t port, bool tls);
    // The lines of `character`'s palette, numbered from 1 as /p takes them.
    void palette(std::string_view character, const std::vector<std::string>& lines);

private:
    void print(const std::string& line);

    bool m_json;
    bool m_chatShown = true;
    std::FILE* m_out;
    const ServerSocket* m_server = nullptr;
    const ClientSocket* m_client = nullptr;
    const StationState* m_state = nullptr;
    std::function<void()> m_scheduleFlush;
    bool m_flushDue = false;
};

} // namespace tablelink
