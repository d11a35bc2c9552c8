// The server socket's events and their order, over loopback, without the station's logic.
#include "net_test_support.h"

#include "core/base/error_texts.h"
#include "core/base/station_error.h"

#include <QPointer>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>

namespace tablelink::test {
namespace {

struct ServerRecorder : ServerSocketEvents {
    explicit ServerRecorder(QtServerSocket& s) : socket(s) { socket.setEvents(this); }
    ~ServerRecorder() override { socket.setEvents(nullptr); }

    bool listed(const Connection& c) const {
        const auto all = socket.connections();
        return std::find(all.begin(), all.end(), &c) != all.end();
    }
    void serverListen() override {
        log.push_back("listen active=" + std::to_string(socket.isActive()) +
                      " port=" + std::to_string(socket.localPort() != 0));
    }
    void serverClientRead(Connection& c, std::string_view bytes) override {
        reads.emplace_back(&c, std::string(bytes));
        if (duringRead)
            duringRead(c);
    }
    void serverClientDisconnect(Connection& c) override {
        if (duringDisconnect)
            duringDisconnect(c);
        log.push_back(
            "disconnect " + std::to_string(c.seat()) + " listed=" + std::to_string(listed(c)) +
            " open=" + std::to_string(c.isOpen()) + " inWrite=" + std::to_string(writing));
    }
    void serverClientFailed(Connection& c, const SocketFailure& f) override {
        log.push_back("failed " + std::to_string(c.seat()) + " " + f.api);
    }

    QtServerSocket& socket;
    std::vector<std::string> log;
    std::vector<std::pair<Connection*, std::string>> reads;
    bool writing = false;
    std::function<void(Connection&)> duringDisconnect;
    std::function<void(Connection&)> duringRead;
};

class QtServerSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.open(0);
        port = server.localPort();
    }
    // Connects `count` peers and waits until the server lists them all.
    std::vector<std::unique_ptr<RawPeer>> connectPeers(int count) {
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < count; ++i) {
            peers.push_back(std::make_unique<RawPeer>(port));
            EXPECT_TRUE(waitUntil([&] { return server.connections().size() == peers.size(); }));
        }
        return peers;
    }

    QtServerSocket server;
    ServerRecorder events{server};
    quint16 port = 0;
};

TEST_F(QtServerSocketTest, ListenIsRaisedBeforeOpenReturnsWithThePortBound) {
    EXPECT_EQ(events.log, (std::vector<std::string>{"listen active=1 port=1"}));
    EXPECT_TRUE(server.isActive());
}

TEST_F(QtServerSocketTest, OnlyTheLow16BitsOfThePortAreUsed) {
    server.close();
    const quint16 wanted = freePort();
    server.open(0x10000 + wanted);
    EXPECT_EQ(server.localPort(), wanted);
    RawPeer peer(wanted);
    EXPECT_TRUE(peer.connected());
}

TEST_F(QtServerSocketTest, PortInUseFailsNamingBindAndStaysInactive) {
    QtServerSocket second;
    ServerRecorder secondEvents(second);
    try {
        second.open(port);
        FAIL() << "open succeeded on a port in use";
    } catch (const StationError& error) {
        EXPECT_EQ(error.text(), socketErrorText(std::strerror(EADDRINUSE), EADDRINUSE, "bind"));
    }
    EXPECT_FALSE(second.isActive());
    EXPECT_TRUE(secondEvents.log.empty());
}

TEST_F(QtServerSocketTest, ConnectionsAreListedInOrderOfAcceptOnRisingSeats) {
    auto peers = connectPeers(3);
    const auto listed = server.connections();
    for (std::size_t i = 0; i < peers.size(); ++i) {
        EXPECT_NE(listed[i]->seat(), kServerSeat);
        if (i > 0) {
            EXPECT_GT(listed[i]->seat(), listed[i - 1]->seat());
        }
        peers[i]->send("peer " + std::to_string(i));
        ASSERT_TRUE(waitUntil([&] { return events.reads.size() == i + 1; }));
        EXPECT_EQ(events.reads[i], std::make_pair(listed[i], "peer " + std::to_string(i)));
    }
}

TEST_F(QtServerSocketTest, ReadHandsOverEverythingWaiting) {
    auto peers = connectPeers(1);
    const std::string burst(200000, 'x');
    peers[0]->send(burst);
    ASSERT_TRUE(waitUntil([&] {
        std::size_t total = 0;
        for (const auto& read : events.reads)
            total += read.second.size();
        return total == burst.size();
    }));
    for (const auto& read : events.reads)
        EXPECT_FALSE(read.second.empty());
}

// An orderly close and a reset by the peer are the same departure.
class QtServerSocketCloseTest : public QtServerSocketTest,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(QtServerSocketCloseTest, CloseIsToldOnceWhileListedAndOpen) {
    auto peers = connectPeers(2);
    const std::string seat = std::to_string(server.connections()[0]->seat());
    if (GetParam())
        peers[0]->reset();
    else
        peers[0]->close();
    ASSERT_TRUE(waitUntil([&] { return events.log.size() == 2; }));
    EXPECT_EQ(events.log[1], "disconnect " + seat + " listed=1 open=1 inWrite=0");
    ASSERT_EQ(server.connections().size(), 1u);
    EXPECT_NE(std::to_string(server.connections()[0]->seat()), seat);
    runFor(200ms);
    EXPECT_EQ(events.log.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(OrderlyAndReset, QtServerSocketCloseTest, ::testing::Bool());

// A windowed station shows a modal report inside an event, and its loop accepts newcomers: one
// that gets the descriptor number of the connection being ended still gets a seat of its own.
TEST_F(QtServerSocketTest, NewcomerDuringTheOldOnesEndEventGetsASeatOfItsOwn) {
    auto peers = connectPeers(1);
    const SeatId oldSeat = server.connections()[0]->seat();
    std::unique_ptr<RawPeer> newcomer;
    std::vector<SeatId> seatsDuringEvent;
    events.duringDisconnect = [&](Connection&) {
        newcomer = std::make_unique<RawPeer>(port);
        runFor(200ms); // the nested loop of a modal box
        for (Connection* c : server.connections())
            seatsDuringEvent.push_back(c->seat());
    };
    peers[0]->close();
    ASSERT_TRUE(waitUntil([&] { return events.log.size() == 2; }));
    ASSERT_EQ(seatsDuringEvent.size(), 2u);
    EXPECT_EQ(seatsDuringEvent[0], oldSeat);
    EXPECT_GT(seatsDuringEvent[1], oldSeat);
    ASSERT_TRUE(waitUntil([&] { return server.connections().size() == 1; }));
    EXPECT_EQ(server.connections()[0]->seat(), seatsDuringEvent[1]);
    newcomer->send("still heard");
    EXPECT_TRUE(waitUntil([&] { return !events.reads.empty(); }));
}

TEST_F(QtServerSocketTest, ConnectionOutlivesTheEventInWhichANestedLoopClosedTheServer) {
    auto peers = connectPeers(1);
    QPointer<QtConnection> reading;
    bool aliveAfterNestedLoop = false;
    events.duringRead = [&](Connection& c) {
        reading = static_cast<QtConnection*>(&c);
        server.close(); // e.g. Disconnect clicked while a modal report is open
        runFor(100ms);
        aliveAfterNestedLoop = !reading.isNull();
    };
    peers[0]->send("x");
    ASSERT_TRUE(waitUntil([&] { return !events.reads.empty(); }));
    EXPECT_TRUE(aliveAfterNestedLoop);
    EXPECT_TRUE(waitUntil([&] { return reading.isNull(); })) << "deleted once the event is over";
}

TEST_F(QtServerSocketTest, CloseDropsEveryConnectionWithoutEventsAndStopsListening) {
    auto peers = connectPeers(2);
    server.close();
    EXPECT_FALSE(server.isActive());
    EXPECT_TRUE(server.connections().empty());
    for (const auto& peer : peers)
        EXPECT_TRUE(waitUntil([&] { return peer->closedByServer(); }));
    runFor(100ms);
    EXPECT_EQ(events.log.size(), 1u);
    RawPeer late(port);
    EXPECT_FALSE(late.connected());
}

TEST_F(QtServerSocketTest, MessagesTheSystemCannotTakeAtOnceGoOutLaterInOrder) {
    RawPeer peer(port, RawPeer::Reading::Later, 4096);
    ASSERT_TRUE(waitUntil([&] { return server.connections().size() == 1; }));
    auto* connection = static_cast<QtConnection*>(server.connections()[0]);
    // Fill what the system takes, then go on for half a mebibyte that only Qt can hold.
    std::string expected;
    int extra = -1;
    for (int i = 0; i < 400 && extra < 8; ++i) {
        const std::string message = std::to_string(i) + std::string(64 * 1024, 'a' + i % 26);
        connection->write(message);
        expected += message;
        if (extra >= 0 || connection->unsentBytes() > 0)
            ++extra;
    }
    ASSERT_EQ(extra, 8) << "the system took everything";
    EXPECT_GT(connection->unsentBytes(), 8 * 64 * 1024);
    peer.startReading();
    EXPECT_TRUE(peer.waitForReceived(expected));
    EXPECT_EQ(events.log.size(), 1u);
}

TEST_F(QtServerSocketTest, PeerThatStopsReadingIsCutOffAfterTheWritePastOneMebibyte) {
    RawPeer stuck(port, RawPeer::Reading::Later, 4096);
    ASSERT_TRUE(waitUntil([&] { return server.connections().size() == 1; }));
    Connection* connection = server.connections()[0];
    const std::string seat = std::to_string(connection->seat());
    const std::string message(256 * 1024, 'z');
    events.writing = true;
    for (int i = 0; i < 64 && connection->isOpen(); ++i)
        connection->write(message);
    events.writing = false;
    EXPECT_EQ(events.log.size(), 1u) << "the end is told after the writes, not inside one";
    ASSERT_TRUE(waitUntil([&] { return events.log.size() == 2; }));
    EXPECT_EQ(events.log[1], "disconnect " + seat + " listed=1 open=1 inWrite=0");
    EXPECT_TRUE(server.connections().empty());
    stuck.startReading();
    EXPECT_TRUE(waitUntil([&] { return stuck.closedByServer(); }));
    EXPECT_LT(stuck.received().size(), 64 * message.size());
}

// Each never-reader stays below every limit of its own; together they pass the budget and go,
// while the one that reads is served everything, in order.
TEST_F(QtServerSocketTest, PastTheTotalBudgetTheStoppedReadersAreCutAndTheReaderIsServed) {
    OutputLimits limits = OutputLimits::off();
    limits.totalBytes = 4 * 1024 * 1024;
    server.setOutputLimits(limits);
    std::vector<std::unique_ptr<RawPeer>> stuck;
    for (int i = 0; i < 4; ++i) {
        stuck.push_back(std::make_unique<RawPeer>(port, RawPeer::Reading::Later, 4096));
        ASSERT_TRUE(waitUntil([&] { return server.connections().size() == stuck.size(); }));
    }
    RawPeer reader(port);
    ASSERT_TRUE(waitUntil([&] { return server.connections().size() == 5; }));
    const QPointer<QtConnection> readerConnection =
        static_cast<QtConnection*>(server.connections().back());
    std::string expected;
    // Well past what the system holds for each never-reader, so that even the last one left
    // passes the budget alone.
    for (int i = 0; i < 96; ++i) {
        const std::string message = std::to_string(i) + std::string(128 * 1024, 'a' + i % 26);
        for (Connection* connection : server.connections())
            connection->write(message);
        expected += message;
        EXPECT_LE(server.unsentBytes(), limits.totalBytes);
        // A reader that keeps up: it has taken each message before the next.
        ASSERT_TRUE(waitUntil(
            [&] { return readerConnection.isNull() || readerConnection->unsentBytes() == 0; }));
    }
    EXPECT_TRUE(reader.waitForReceived(expected));
    ASSERT_TRUE(waitUntil([&] { return server.connections().size() == 1; }));
    EXPECT_FALSE(reader.closedByServer());
    for (const auto& peer : stuck) {
        peer->startReading();
        EXPECT_TRUE(waitUntil([&] { return peer->closedByServer(); }));
        EXPECT_LT(peer->received().size(), expected.size());
    }
}

// Takes every descriptor the process may still open, under a lowered soft limit, and gives them
// back one at a time.
class DescriptorsTaken {
public:
    DescriptorsTaken() {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min<rlim_t>(m_saved.rlim_cur, 512);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_taken.push_back(fd);
    }
    ~DescriptorsTaken() {
        while (giveOneBack()) {
        }
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    DescriptorsTaken(const DescriptorsTaken&) = delete;
    DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;

    bool giveOneBack() {
        if (m_taken.empty())
            return false;
        ::close(m_taken.back());
        m_taken.pop_back();
        return true;
    }

private:
    rlimit m_saved{};
    std::vector<int> m_taken;
};

// Under a full descriptor table, asking the system again and again would spin: accepting rests
// while the newcomer waits in the system's queue, the joined are served meanwhile, and the
// newcomer comes in once a descriptor is free.
TEST_F(QtServerSocketTest, WithoutDescriptorsAcceptingRestsAndTheConnectedAreStillServed) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime opens descriptors of its own to check memory; with none left it
    // reports faults that are not there.
    GTEST_SKIP() << "needs every descriptor, which the sanitizer runtime shares";
#endif
    auto peers = connectPeers(1);
    DescriptorsTaken descriptors;
    ASSERT_TRUE(descriptors.giveOneBack());
    RawPeer newcomer(port); // takes the one given back; the server has none for its end
    ASSERT_TRUE(newcomer.connected());
    ASSERT_TRUE(waitUntil([&] { return server.isAcceptingPaused(); }));
    peers[0]->send("still served");
    ASSERT_TRUE(waitUntil([&] { return !events.reads.empty(); }));
    EXPECT_EQ(events.reads[0].second, "still served");
    EXPECT_EQ(server.connections().size(), 1u);
    ASSERT_TRUE(descriptors.giveOneBack());
    ASSERT_TRUE(waitUntil([&] { return server.connections().size() == 2; }));
    newcomer.send("in at last");
    EXPECT_TRUE(waitUntil([&] { return events.reads.size() == 2; }));
}

TEST_F(QtServerSocketTest, ConnectsBeyondTheOldBacklogOfFiveWaitInTheSystemsQueue) {
    // Nothing is accepted while the test thread does not run the event loop.
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 32; ++i) {
        peers.push_back(std::make_unique<RawPeer>(port, RawPeer::Reading::Later));
        ASSERT_TRUE(peers.back()->connected()) << i;
    }
    EXPECT_TRUE(waitUntil([&] { return server.connections().size() == peers.size(); }));
}

} // namespace
} // namespace tablelink::test
