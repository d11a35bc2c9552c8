#pragma once
// A client that tries its server again by itself when its connection ends without its own
// Disconnect: same address, port and name, after the waits of ReconnectSchedule, one notice per
// try. A try that connects announces the name as any joining client does; the count starts
// again only once the server has listed the station, so that a server that accepts and closes
// at once is tried ever more seldom. The user's Disconnect or another opening stops the tries.

#include "core/base/timer.h"
#include "core/client/reconnect_schedule.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tablelink {

class StationState;

class ClientReconnect {
public:
    // `tryAgain` starts the next attempt at the remembered server.
    ClientReconnect(Timer& timer, StationState& state, std::function<void()> tryAgain);
    ~ClientReconnect();
    ClientReconnect(const ClientReconnect&) = delete;
    ClientReconnect& operator=(const ClientReconnect&) = delete;

    // Off until set; the choice holds for the connections that end from now on.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }

    // The server of the opening the user started; the tries go there.
    void remember(const std::string& address, std::int32_t port);
    const std::string& address() const { return m_address; }
    std::int32_t port() const { return m_port; }

    // From a lost connection until a try connects or the tries are stopped.
    bool isActive() const { return m_active; }

    // The connection ended without the user's Disconnect: true when the tries begin, which is
    // once tryLater() schedules the first.
    bool connectionLost();
    // Schedules the next try after a lost connection.
    void tryLater();
    // Schedules the next try after one that failed, in one notice with the failure.
    void tryFailed();
    // A try connected.
    void connected();
    // The server listed the station: the next loss waits the shortest again.
    void joined() { m_schedule.reset(); }
    void stop();

private:
    void scheduleNext(std::string_view before);

    Timer& m_timer;
    StationState& m_state;
    std::function<void()> m_tryAgain;
    ReconnectSchedule m_schedule;
    bool m_enabled = false;
    bool m_active = false;
    bool m_known = false;
    std::string m_address;
    std::int32_t m_port = 0;
    Timer::Id m_pending = 0;
};

} // namespace tablelink
