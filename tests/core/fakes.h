/*
 * Each fake implements an interface that Station's constructor takes, and socket events travel the
 * other way, through the sink given to setEvents, inside the test's own call. Both sockets and the
 * pause write to one shared Timeline, which keeps the order between writes and waits that separate
 * lists would lose. A test usually builds a StationRig, accepts or joins a connection, delivers
 * bytes and then reads the writes, the timeline or the notices. The sink must be set before an
 * event is raised, because it is called without a null check.
 */
#pragma once
// Stand-ins for the socket layer and the user's screen: they record what the station writes,
// waits and shows, and let a test raise any socket event, on one thread, without sleeping.

#include "core/sockets.h"
#include "core/station.h"
#include "core/station_error.h"
#include "core/user_notices.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tablelink::fakes {

// What the station did, in order: writes as "<handle> <- <bytes>" (the client's own connection
// is "server"), pauses as "pause <ms>". Socket operations are in `calls`.
struct Timeline {
    std::vector<std::string> events;
    std::vector<std::string> calls;
};

// Holds the timeline by reference, so the timeline has to outlive the connection.
class FakeConnection : public Connection {
public:
    FakeConnection(std::string handle, Timeline& timeline)
        : m_handle(std::move(handle)), m_timeline(timeline) {}

    const std::string& handleText() const override { return m_handle; }
    bool isOpen() const override { return m_open; }
    // Bytes for a closed connection are dropped without a record, so a test sees just the writes
    // that were taken.
    void write(std::string_view bytes) override {
        if (!m_open)
            return;
        if (m_failWrite) {
            // Like a failing send: the bytes are not taken and the socket layer reports at once.
            auto fail = std::exchange(m_failWrite, nullptr);
            // The callback has already been moved out of m_failWrite, so it fires once. If the
            // station writes to this connection again while it handles the failure, that write is
            // recorded instead of failing in a loop.
            fail(*this);
            return;
        }
        m_writes.emplace_back(bytes);
        m_timeline.events.push_back(m_handle + " <- " + std::string(bytes));
    }

    const std::vector<std::string>& writes() const { return m_writes; }
    void setOpen(bool open) { m_open = open; }
    void failNextWrite(std::function<void(FakeConnection&)> fail) { m_failWrite = std::move(fail); }

private:
    std::string m_handle;
    Timeline& m_timeline;
    bool m_open = true;
    std::vector<std::string> m_writes;
    std::function<void(FakeConnection&)> m_failWrite;
};

class FakeServerSocket : public ServerSocket {
public:
    explicit FakeServerSocket(Timeline& timeline) : m_timeline(timeline) {}

    void setEvents(ServerSocketEvents* events) override { m_events = events; }
    bool isActive() const override { return m_active; }
    void open(std::int32_t port) override {
        // Recorded before the possible throw, so a failed attempt to open shows in the calls too.
        m_timeline.calls.push_back("server.open " + std::to_string(port));
        if (m_openFailure)
            throw StationError(*m_openFailure);
        m_active = true;
        m_port = static_cast<std::uint16_t>(port);
        // Raised inside open(), after the active flag and the port are set, so a handler that asks
        // for either gets the new state.
        m_events->serverListen();
    }
    // Raises no disconnect events for the connections it closes; they are marked closed and leave
    // the list. The objects live on in m_owned, so references held by a test remain valid.
    void close() override {
        m_timeline.calls.push_back("server.close");
        for (Connection* connection : m_listed)
            static_cast<FakeConnection*>(connection)->setOpen(false);
        m_listed.clear();
        m_active = false;
    }
    std::uint16_t localPort() const override { return m_port; }
    std::vector<Connection*> connections() const override { return m_listed; }

    void failOpenWith(std::string text) { m_openFailure = std::move(text); }
    // Adds an open connection to the list without raising an event; the station first hears of it
    // through a read, a close or a failure.
    FakeConnection& accept(std::string handle) {
        m_owned.push_back(std::make_unique<FakeConnection>(std::move(handle), m_timeline));
        m_listed.push_back(m_owned.back().get());
        return *m_owned.back();
    }
    // One read, and the event loop running empty after it.
    void deliver(FakeConnection& connection, std::string_view bytes) {
        deliverInBurst(connection, bytes);
        endBurst();
    }
    // A read among others that were waiting together; endBurst() after the last.
    void deliverInBurst(FakeConnection& connection, std::string_view bytes) {
        m_events->serverClientRead(connection, bytes);
    }
    void endBurst() { m_events->serverReadsHandled(); }
    // The close event comes while the connection is listed and open; it leaves the list after.
    void closeConnection(FakeConnection& connection) {
        m_events->serverClientDisconnect(connection);
        // Dropped after the event, so that the handler still finds the connection in connections()
        // and can write to it.
        drop(connection);
    }
    void failConnection(FakeConnection& connection, const SocketFailure& failure) {
        m_events->serverClientFailed(connection, failure);
        drop(connection);
    }
    // The next write to `connection` fails, and the failure is reported inside that write.
    void failNextWrite(FakeConnection& connection, SocketFailure failure) {
        // The failure is captured by value, because the callback runs during some later write,
        // when the argument of this call is gone.
        connection.failNextWrite(
            [this, failure](FakeConnection& c) { failConnection(c, failure); });
    }

private:
    // Takes the connection out of the list but does not destroy it: callers up the stack, such as
    // a failing write(), may still be using it.
    void drop(FakeConnection& connection) {
        connection.setOpen(false);
        std::erase(m_listed, &connection);
    }

    Timeline& m_timeline;
    ServerSocketEvents* m_events = nullptr;
    bool m_active = false;
    std::uint16_t m_port = 0;
    std::optional<std::string> m_openFailure;
    // Owns every accepted connection until the socket itself goes. The pointers keep addresses
    // stable while the vector grows.
    std::vector<std::unique_ptr<FakeConnection>> m_owned;
    std::vector<Connection*> m_listed;
};

class FakeClientSocket : public ClientSocket {
public:
    explicit FakeClientSocket(Timeline& timeline) : m_timeline(timeline) {}

    void setEvents(ClientSocketEvents* events) override { m_events = events; }
    bool isActive() const override { return m_active; }
    // Leaves the attempt pending. The test settles it with raiseConnect() or
    // raiseConnectFailure(), as a real connection is settled some time after the call.
    void open(const std::string& address, std::int32_t port) override {
        m_timeline.calls.push_back("client.open " + address + ":" + std::to_string(port));
        if (m_openFailure)
            throw StationError(*m_openFailure);
        m_pending = true;
    }
    void close() override {
        m_timeline.calls.push_back("client.close");
        m_pending = false;
        if (m_active) {
            // Cleared before the event, so a handler that calls close() again does not raise a
            // second disconnect. Closing a pending attempt raises no event.
            m_active = false;
            m_events->clientDisconnect();
        }
    }
    void write(std::string_view bytes) override {
        if (!m_active)
            return;
        m_writes.emplace_back(bytes);
        m_timeline.events.push_back("server <- " + std::string(bytes));
    }

    const std::vector<std::string>& writes() const { return m_writes; }
    bool pending() const { return m_pending; }
    void failOpenWith(std::string text) { m_openFailure = std::move(text); }
    void raiseConnect() {
        m_pending = false;
        m_active = true;
        m_events->clientConnect();
    }
    void raiseConnectFailure() {
        m_pending = false;
        m_events->clientConnectFailed();
    }
    // A loss of the connection that the station did not ask for: unlike close(), it leaves no
    // entry in the calls.
    void raiseDisconnect() {
        m_active = false;
        m_events->clientDisconnect();
    }
    void deliver(std::string_view bytes) { m_events->clientRead(bytes); }

private:
    Timeline& m_timeline;
    ClientSocketEvents* m_events = nullptr;
    bool m_active = false;
    bool m_pending = false;
    std::optional<std::string> m_openFailure;
    std::vector<std::string> m_writes;
};

class FakePause : public Pause {
public:
    explicit FakePause(Timeline& timeline) : m_timeline(timeline) {}
    // Returns at once. The length goes to both lists: m_waits for checking durations, the timeline
    // for the place of the pause among the writes.
    void wait(std::chrono::milliseconds duration) override {
        m_waits.push_back(duration);
        m_timeline.events.push_back("pause " + std::to_string(duration.count()));
    }
    const std::vector<std::chrono::milliseconds>& waits() const { return m_waits; }

private:
    Timeline& m_timeline;
    std::vector<std::chrono::milliseconds> m_waits;
};

class RecordingNotices : public UserNotices {
public:
    void beep() override { shown.push_back("beep"); }
    void showErrorReport(const std::string& text) override {
        errorReports.push_back(text);
        shown.push_back("report " + text);
    }
    void showConnectFailure() override { shown.push_back("connect failure"); }

    // Counts entries equal to the whole word, so an error report that mentions a beep is not
    // counted: it is stored with "report " in front.
    int beeps() const { return static_cast<int>(std::ranges::count(shown, "beep")); }
    int connectFailures() const {
        return static_cast<int>(std::ranges::count(shown, "connect failure"));
    }

    std::vector<std::string> errorReports;
    std::vector<std::string> shown; // everything, in order
};

// One station over fakes.
struct StationRig {
    // Members are built in this order and destroyed in reverse. The timeline must come before the
    // fakes that refer to it, and the station last, since it is given references to the rest.
    Timeline timeline;
    FakeServerSocket server{timeline};
    FakeClientSocket client{timeline};
    FakePause pause{timeline};
    RecordingNotices notices;
    Station station{server, client, pause, notices};

    StationState& state() { return station.state(); }
    const std::vector<std::string>& userList() const { return station.state().userList().rows(); }
    // A connection that has sent "AddUser" with `name`; what that caused is forgotten.
    FakeConnection& join(std::string handle, std::string_view name) {
        FakeConnection& connection = server.accept(std::move(handle));
        server.deliver(connection, "AddUser,\"" + std::string(name) + "\"");
        // Clears the shared events alone; the calls and the connection's own writes() still hold
        // what came before.
        timeline.events.clear();
        return connection;
    }
};

} // namespace tablelink::fakes
