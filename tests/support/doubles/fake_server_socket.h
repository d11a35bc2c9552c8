#pragma once
// The server socket without sockets: the test accepts connections, delivers any bytes as one
// read and ends connections, each raising the event that the socket layer would raise. Given a
// ManualTimer, a delivered read is followed by the idle gap in which the readers flush.

#include "core/base/station_error.h"
#include "core/wire/closed_message.h"
#include "core/wire/message.h"
#include "core/wire/message_framer.h"
#include "core/wire/paced_output.h"
#include "core/wire/sockets.h"
#include "doubles/fake_connection.h"
#include "doubles/fake_wire_end.h"
#include "doubles/manual_timer.h"
#include "doubles/timeline.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tablelink::fakes {

class FakeServerSocket : public FakeWireEnd<ServerSocket> {
public:
    FakeServerSocket() = default;
    explicit FakeServerSocket(Timeline& timeline, ManualTimer* idleTimer = nullptr)
        : m_timeline(&timeline), m_idleTimer(idleTimer) {}
    void setIdleTimer(ManualTimer* idleTimer) { m_idleTimer = idleTimer; }

    void setEvents(ServerSocketEvents* events) override { m_events = events; }
    bool isActive() const override { return m_active; }
    void open(std::int32_t port) override {
        ++m_opens;
        m_lastPort = port;
        Timeline::call(m_timeline, "server.open " + std::to_string(port));
        if (m_openFailure)
            throw StationError(*m_openFailure);
        m_active = true;
        m_port = static_cast<std::uint16_t>(port);
        m_events->serverListen();
    }
    void close() override {
        Timeline::call(m_timeline, "server.close");
        for (Connection* connection : m_listed)
            static_cast<FakeConnection*>(connection)->setOpen(false);
        m_listed.clear();
        m_active = false;
    }
    std::uint16_t localPort() const override { return m_port; }
    std::vector<Connection*> connections() const override { return m_listed; }

    int opens() const { return m_opens; }
    std::int32_t lastPort() const { return m_lastPort; }
    void failOpenWith(std::string text) { m_openFailure = std::move(text); }

    // A connection labelled `label` in the timeline, on the next seat.
    FakeConnection& accept(std::string label, std::string peerAddress = "127.0.0.1") {
        m_owned.push_back(
            std::make_unique<FakeConnection>(std::move(label), ++m_lastSeat, m_timeline));
        FakeConnection& connection = *m_owned.back();
        connection.setPeerAddress(std::move(peerAddress));
        m_listed.push_back(&connection);
        if (m_events != nullptr)
            m_events->serverClientAccepted(connection);
        return connection;
    }
    std::size_t listedCount() const { return m_listed.size(); }
    // The label of the connection on `seat`; "" for the serving station's own.
    std::string labelOf(SeatId seat) const {
        for (const auto& connection : m_owned) {
            if (connection->seat() == seat)
                return connection->label();
        }
        return {};
    }
    FakeConnection& listed(std::size_t index) const {
        return *static_cast<FakeConnection*>(m_listed.at(index));
    }
    // A client connects labelled "100", "101" ... and announces itself;
    // given a ManualTimer, the pause after the server's answer runs out.
    FakeConnection& join(std::string_view name) {
        FakeConnection& connection = accept(std::to_string(100 + m_owned.size()));
        deliver(connection, command::AddUser, name);
        if (m_idleTimer != nullptr)
            m_idleTimer->advance(kSendPause);
        return connection;
    }

    // One read, the event loop running empty after it, and then the sender's silence.
    void deliver(FakeConnection& connection, std::string_view bytes) {
        deliverInBurst(connection, bytes);
        endBurst();
        if (m_idleTimer != nullptr)
            m_idleTimer->advance(MessageFramer::IdleFlushDelay);
    }
    void deliver(FakeConnection& connection, std::string_view command, std::string_view argument) {
        deliver(connection, encodeClosedMessage(command, argument));
    }
    // A read among others that were waiting together; endBurst() after the last.
    void deliverInBurst(FakeConnection& connection, std::string_view bytes) {
        m_events->serverClientRead(connection, bytes);
    }
    void endBurst() { m_events->serverReadsHandled(); }
    // The close event comes while the connection is listed and open; it leaves the list after.
    void closeConnection(FakeConnection& connection) {
        m_events->serverClientDisconnect(connection);
        drop(connection);
    }
    void failConnection(FakeConnection& connection, const SocketFailure& failure) {
        m_events->serverClientFailed(connection, failure);
        drop(connection);
    }
    // The next write to `connection` fails, and the failure is reported inside that write.
    void failNextWrite(FakeConnection& connection, SocketFailure failure) {
        connection.failNextWrite(
            [this, failure](FakeConnection& c) { failConnection(c, failure); });
    }

private:
    void drop(FakeConnection& connection) {
        connection.setOpen(false);
        std::erase(m_listed, &connection);
    }

    Timeline* m_timeline = nullptr;
    ManualTimer* m_idleTimer = nullptr;
    ServerSocketEvents* m_events = nullptr;
    bool m_active = false;
    std::uint16_t m_port = 0;
    int m_opens = 0;
    std::int32_t m_lastPort = -1;
    std::optional<std::string> m_openFailure;
    std::vector<std::unique_ptr<FakeConnection>> m_owned;
    SeatId m_lastSeat = kServerSeat;
    std::vector<Connection*> m_listed;
};

} // namespace tablelink::fakes
