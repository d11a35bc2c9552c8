#pragma once
// What the station's own operations tell of its modes beyond what the state shows: the port a
// server listens on, the server a client tries, this station's own Disconnect and a failed
// attempt. The table's log hears of them to name and end its file and to word its notices.

#include <string>

namespace tablelink {

class ModeEvents {
public:
    virtual ~ModeEvents() = default;
    // After the server mode began, with the port bound.
    virtual void serverOpened(int /*port*/) {}
    // Before a client attempt starts.
    virtual void clientOpening(const std::string& /*address*/, int /*port*/) {}
    // Before this station's own Disconnect ends its mode.
    virtual void leaving() {}
    // Before the connect-failure dialog shows.
    virtual void connectFailed() {}
};

} // namespace tablelink
