#pragma once
// The client socket without sockets: an opening stays pending until the test lets it connect or
// fail; writes while connected are recorded; any bytes can be delivered as one read. Given a
// ManualTimer, a delivered read is followed by the idle gap in which the reader flushes.

#include "core/base/station_error.h"
#include "core/wire/closed_message.h"
#include "core/wire/message.h"
#include "core/wire/message_framer.h"
#include "core/wire/sockets.h"
#include "doubles/fake_wire_end.h"
#include "doubles/manual_timer.h"
#include "doubles/timeline.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tablelink::fakes {

class FakeClientSocket : public FakeWireEnd<ClientSocket> {
public:
    FakeClientSocket() = default;
    explicit FakeClientSocket(Timeline& timeline, ManualTimer* idleTimer = nullptr)
        : m_timeline(&timeline), m_idleTimer(idleTimer) {}
    void setIdleTimer(ManualTimer* idleTimer) { m_idleTimer = idleTimer; }

    void setEvents(ClientSocketEvents* events) override { m_events = events; }
    bool isActive() const override { return m_active; }
    void open(const std::string& address, std::int32_t port) override {
        ++m_opens;
        m_lastAddress = address;
        m_lastPort = port;
        Timeline::call(m_timeline, "client.open " + address + ":" + std::to_string(port));
        if (m_openFailure)
            throw StationError(*m_openFailure);
        m_pending = true;
    }
    void close() override {
        Timeline::call(m_timeline, "client.close");
        m_pending = false;
        if (m_active) {
            m_active = false;
            m_events->clientDisconnect();
        }
    }
    void write(std::string_view bytes) override {
        if (!m_active)
            return;
        m_writes.emplace_back(bytes);
        Timeline::add(m_timeline, "server <- " + std::string(bytes));
    }

    const std::vector<std::string>& writes() const { return m_writes; }
    bool pending() const { return m_pending; }
    int opens() const { return m_opens; }
    const std::string& lastAddress() const { return m_lastAddress; }
    std::int32_t lastPort() const { return m_lastPort; }
    void failOpenWith(std::string text) { m_openFailure = std::move(text); }

    void raiseConnect() {
        m_pending = false;
        m_active = true;
        m_events->clientConnect();
    }
    void raiseConnectFailure(OpeningTrouble::Cause cause = OpeningTrouble::Cause::Refused) {
        m_pending = false;
        m_events->clientConnectFailed(cause);
    }
    void raiseDisconnect() {
        m_active = false;
        m_events->clientDisconnect();
    }
    void deliver(std::string_view bytes) {
        deliverAlone(bytes);
        if (m_idleTimer != nullptr)
            m_idleTimer->advance(MessageFramer::IdleFlushDelay);
    }
    // A read with no gap after it: more of the same write may follow.
    void deliverAlone(std::string_view bytes) { m_events->clientRead(bytes); }
    void deliver(std::string_view command, std::string_view argument) {
        deliver(encodeClosedMessage(command, argument));
    }

private:
    Timeline* m_timeline = nullptr;
    ManualTimer* m_idleTimer = nullptr;
    ClientSocketEvents* m_events = nullptr;
    bool m_active = false;
    bool m_pending = false;
    int m_opens = 0;
    std::string m_lastAddress;
    std::int32_t m_lastPort = -1;
    std::optional<std::string> m_openFailure;
    std::vector<std::string> m_writes;
};

} // namespace tablelink::fakes
