// The client socket's notifications and their order, over loopback, without the station.
#include "net_test_support.h"

#include "core/base/error_texts.h"
#include "core/base/station_error.h"

#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include "doubles/local_host_lookup.h"

#include <gtest/gtest.h>

#include <cctype>

namespace tablelink::test {
namespace {

// Registers itself with the socket on construction and unregisters on destruction, so it has to be
// declared after the socket and die before it. Each log entry captures what isActive() said at the
// moment of the call. Read bytes are collected apart from the log, so the number of entries does
// not depend on how TCP splits the data.
struct ClientRecorder : ClientSocketEvents {
    explicit ClientRecorder(QtClientSocket& s) : socket(s) { socket.setEvents(this); }
    ~ClientRecorder() override { socket.setEvents(nullptr); }

    void clientConnect() override { log.push_back("connect active=" + active()); }
    void clientRead(std::string_view bytes) override { read += bytes; }
    void clientDisconnect() override {
        log.push_back("disconnect active=" + active() + " inCall=" + std::to_string(inCall));
    }
    void clientConnectFailed(OpeningTrouble::Cause cause) override {
        log.push_back("connectFailed active=" + active() + " inCall=" + std::to_string(inCall));
        causes.push_back(cause);
    }
    // Failures share the log with the other notifications, so a test that compares the whole log
    // or its size also shows that no failure was reported.
    void clientFailed(const SocketFailure& f) override { log.push_back("failed " + f.api); }
    std::string active() const { return std::to_string(socket.isActive()); }

    QtClientSocket& socket;
    std::vector<OpeningTrouble::Cause> causes;
    std::vector<std::string> log;
    std::string read;
    // Raised by the tests around a call into the socket. An entry with inCall=1 was told before
    // that call returned, one with inCall=0 came later from the event loop.
    bool inCall = false;
};

// A listening socket that accepts but never reads, so that a client's writes pile up.
class StuckListener {
public:
    StuckListener() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // Set before listen() because an accepted socket takes its buffer size from the listening
        // one. With so little room on this side, the client's writes soon back up.
        const int small = 4096;
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ::listen(m_listen, 5);
    }
    ~StuckListener() {
        if (m_accepted >= 0)
            ::close(m_accepted);
        ::close(m_listen);
    }
    // Blocks the test thread until a connection is queued, so the client's open() must come first.
    void accept() { m_accepted = ::accept(m_listen, nullptr, nullptr); }
    quint16 port = 0;

private:
    int m_listen = -1;
    int m_accepted = -1;
};

class QtClientSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
        QObject::connect(&listener, &QTcpServer::newConnection, [this] {
            // One signal may stand for several connections, hence the loop. The sockets stay
            // children of the listener, which deletes them, so the plain pointers own nothing.
            while (QTcpSocket* s = listener.nextPendingConnection())
                accepted.push_back(s);
        });
    }
    void openCounted(const std::string& address, std::int32_t port) {
        events.inCall = true;
        client.open(address, port);
        events.inCall = false;
    }
    void connectToListener() {
        openCounted("127.0.0.1", listener.serverPort());
        // Waits for both ends, since either may learn of the connection first and the tests go on
        // to use accepted[0].
        ASSERT_TRUE(waitUntil([&] { return client.isActive() && !accepted.empty(); }));
    }

    QTcpServer listener;
    std::vector<QTcpSocket*> accepted;
    QtClientSocket client;
    // Declared after the client, so that it is destroyed first and can still call
    // setEvents(nullptr) on a live socket.
    ClientRecorder events{client};
};

TEST_F(QtClientSocketTest, EmptyAddressThrowsTheNoAddressText) {
    // Caught by hand instead of with EXPECT_THROW, because the text carried by the error is
    // checked too.
    try {
        client.open("", 2000);
        FAIL() << "open accepted an empty address";
    } catch (const StationError& error) {
        EXPECT_EQ(error.text(), kNoAddressText);
    }
    EXPECT_FALSE(client.isConnecting());
}

TEST_F(QtClientSocketTest, ConnectComesActiveAndBeforeAnyRead) {
    // Slots run in the order they were connected, so the one from SetUp has already stored the new
    // socket and accepted.back() is that socket.
    QObject::connect(&listener, &QTcpServer::newConnection, [this] {
        accepted.back()->write("hello");
        accepted.back()->flush();
    });
    openCounted("127.0.0.1", listener.serverPort());
    EXPECT_TRUE(events.log.empty()) << "told inside open()";
    ASSERT_TRUE(waitUntil([&] { return events.read == "hello"; }));
    EXPECT_EQ(events.log, (std::vector<std::string>{"connect active=1"}));
}

TEST_F(QtClientSocketTest, CloseToldBeforeItReturnsAndNothingAfter) {
    connectToListener();
    events.inCall = true;
    client.close();
    events.inCall = false;
    // Here inCall=1 shows that the notification ran inside close(), and active=0 that the socket
    // already counted as inactive while it ran.
    EXPECT_EQ(events.log.back(), "disconnect active=0 inCall=1");
    EXPECT_FALSE(client.isActive());
    runFor(200ms);
    EXPECT_EQ(events.log.size(), 2u);
}

class QtClientSocketServerEndTest : public QtClientSocketTest,
                                    public ::testing::WithParamInterface<bool> {};

TEST_P(QtClientSocketServerEndTest, ServerEndingTheConnectionIsToldOnce) {
    connectToListener();
    if (GetParam()) {
        // A linger time of zero turns the close into a reset. Without it the peer could see an
        // ordinary end of stream, and both parameter values would test the same thing.
        const linger abortive{1, 0};
        ::setsockopt(static_cast<int>(accepted[0]->socketDescriptor()), SOL_SOCKET, SO_LINGER,
                     &abortive, sizeof abortive);
        accepted[0]->abort();
    } else {
        accepted[0]->disconnectFromHost();
    }
    ASSERT_TRUE(waitUntil([&] { return events.log.size() == 2; }));
    EXPECT_EQ(events.log[1], "disconnect active=0 inCall=0");
    runFor(200ms);
    EXPECT_EQ(events.log.size(), 2u);
}

// Bool() yields false and then true, so instance 0 is the orderly end and instance 1 the reset.
INSTANTIATE_TEST_SUITE_P(OrderlyAndReset, QtClientSocketServerEndTest, ::testing::Bool());

// Refused, not a number, or a name that would need a lookup: the attempt fails once, from the
// event loop, as an unreachable address would.
class QtClientSocketFailedAttemptTest : public QtClientSocketTest,
                                        public ::testing::WithParamInterface<const char*> {};

TEST_P(QtClientSocketFailedAttemptTest, AttemptFailsOnceAfterOpenReturned) {
    const std::string address = GetParam();
    openCounted(address.empty() ? "127.0.0.1" : address, freePort());
    EXPECT_TRUE(events.log.empty());
    ASSERT_TRUE(waitUntil([&] { return !events.log.empty(); }));
    EXPECT_EQ(events.log, (std::vector<std::string>{"connectFailed active=0 inCall=0"}));
    // What the advice beside the failure names: nothing listening, or a name without an address.
    const bool listening = address.empty() || address == "localhost";
    EXPECT_EQ(events.causes, (std::vector{listening ? OpeningTrouble::Cause::Refused
                                                    : OpeningTrouble::Cause::HostNotFound}));
    EXPECT_FALSE(client.isConnecting());
    runFor(200ms);
    EXPECT_EQ(events.log.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Addresses, QtClientSocketFailedAttemptTest,
                         ::testing::Values("", "1.2.3.x", "localhost", "256.0.0.1", "1.2.3.4.5"));

TEST_F(QtClientSocketTest, NewOpeningAbandonsThePendingAttemptForGood) {
    openCounted("127.0.0.1", freePort()); // would be refused
    openCounted("not an address", 1);     // would fail as well
    openCounted("127.0.0.1", listener.serverPort());
    ASSERT_TRUE(waitUntil([&] { return client.isActive(); }));
    // Leaves time for a late failure of the two abandoned attempts, which would add entries to the
    // log.
    runFor(300ms);
    EXPECT_EQ(events.log, (std::vector<std::string>{"connect active=1"}));
}

// Unlike closing an established connection, which is told as a disconnect, giving up an attempt
// leaves the log empty.
TEST_F(QtClientSocketTest, CloseAbandonsAPendingAttemptSilently) {
    openCounted("127.0.0.1", listener.serverPort());
    client.close();
    EXPECT_FALSE(client.isConnecting());
    runFor(300ms);
    EXPECT_TRUE(events.log.empty());
    EXPECT_FALSE(client.isActive());
}

TEST_F(QtClientSocketTest, ServerThatStopsReadingIsCutOffAfterTheWritesWithADisconnect) {
    StuckListener stuck;
    openCounted("127.0.0.1", stuck.port);
    stuck.accept();
    ASSERT_TRUE(waitUntil([&] { return client.isActive(); }));
    const std::string message(256 * 1024, 'q');
    events.inCall = true;
    // At most 64 writes of 256 KiB, 16 MiB in all, and fewer once the client turns inactive. The
    // loop itself runs no events, so the log should still hold just the connect entry afterwards.
    for (int i = 0; i < 64 && client.isActive(); ++i)
        client.write(message);
    events.inCall = false;
    EXPECT_EQ(events.log.size(), 1u) << "the end is told after the writes, not inside one";
    ASSERT_TRUE(waitUntil([&] { return events.log.size() == 2; }));
    EXPECT_EQ(events.log[1], "disconnect active=0 inCall=0");
    runFor(100ms);
    EXPECT_EQ(events.log.size(), 2u) << "a cut-off is no failure report";
}

using fakes::localHostLookup;

struct AddressForm {
    const char* text;
    bool ipv6; // reaches the IPv6 loopback listener
    bool connects;
};

class ClientAddressForms : public ::testing::TestWithParam<AddressForm> {};

TEST_P(ClientAddressForms, ConnectOrFailAsARefusedConnectionDoes) {
    const AddressForm& form = GetParam();
    QTcpServer listener;
    const bool listening =
        listener.listen(form.ipv6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost);
    // Only a missing IPv6 loopback skips the test. An IPv4 listener that cannot start fails it
    // below.
    if (form.ipv6 && !listening)
        GTEST_SKIP() << "no IPv6 loopback here";
    ASSERT_TRUE(listening);
    QtClientSocket client(nullptr, localHostLookup);
    ClientRecorder events{client};
    events.inCall = true;
    client.open(form.text, listener.serverPort());
    events.inCall = false;
    EXPECT_TRUE(client.isConnecting()) << "an attempt from the start, lookup included";
    EXPECT_TRUE(events.log.empty()) << "told inside open()";
    ASSERT_TRUE(waitUntil([&] { return !events.log.empty(); }));
    // Only the first entry is compared. A connect entry carries no inCall part, whereas a failure
    // must show inCall=0, as a refused connection does.
    EXPECT_EQ(events.log.front(),
              form.connects ? "connect active=1" : "connectFailed active=0 inCall=0");
}

INSTANTIATE_TEST_SUITE_P(Forms, ClientAddressForms,
                         ::testing::Values(AddressForm{"127.0.0.1", false, true},
                                           AddressForm{"localhost", false, true},
                                           AddressForm{"nowhere.invalid", false, false},
                                           AddressForm{"127.0.0.300", false, false},
                                           AddressForm{"::1", true, true},
                                           AddressForm{"[::1]", true, true}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes an underscore. The index keeps names apart
                             // that would otherwise be alike: "::1" gives "__1_4" and "[::1]"
                             // gives "___1__5".
                             std::string name;
                             for (const char* c = info.param.text; *c != 0; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name + "_" + std::to_string(info.index);
                         });

TEST_F(QtClientSocketTest, APortOutsideSixteenBitsIsRefusedRatherThanCut) {
    // Cut to sixteen bits these would become 0, 65535 and 60304, and the client would try a port
    // nobody asked for. The error is thrown from open() itself and leaves no attempt pending.
    for (std::int32_t port : {65536, -1, 471002000}) {
        EXPECT_THROW(client.open("127.0.0.1", port), StationError) << port;
        EXPECT_FALSE(client.isConnecting());
    }
}

} // namespace
} // namespace tablelink::test
