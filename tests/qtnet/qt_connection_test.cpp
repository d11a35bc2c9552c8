// Which readers the connection cuts off: only one that has stopped, by small limits over loopback.
#include "net_test_support.h"

#include "qtnet/qt_connection.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>

namespace tablelink::test {
namespace {

// A connection to a peer that reads nothing until told, through a small receive buffer.
class ConnectionLimits : public ::testing::Test {
protected:
    void open(OutputLimits limits) {
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
        peer = std::make_unique<RawPeer>(listener.serverPort(), RawPeer::Reading::Later, 4096);
        ASSERT_TRUE(waitUntil([&] { return listener.hasPendingConnections(); }));
        connection = std::make_unique<QtConnection>(listener.nextPendingConnection(), SeatId{1},
                                                    nullptr, limits);
        QObject::connect(connection.get(), &QtConnection::ended, [this] { ended = true; });
    }
    // Writes messages of `size` bytes until `unsent` bytes wait in the socket.
    void fill(std::size_t size, qint64 unsent) {
        const std::string message(size, 'm');
        for (int i = 0; i < 10'000 && connection->unsentBytes() < unsent && !ended; ++i) {
            connection->write(message);
            written += message.size();
            QCoreApplication::processEvents();
        }
    }

    QTcpServer listener;
    std::unique_ptr<RawPeer> peer;
    std::unique_ptr<QtConnection> connection;
    bool ended = false;
    std::size_t written = 0;
};

TEST_F(ConnectionLimits, AReaderThatStoppedIsCutOffOnceNothingLeftForTheTimeout) {
    open({64 * 1024, std::chrono::milliseconds{300}, 64 * 1024 * 1024});
    fill(16 * 1024, 256 * 1024);
    ASSERT_FALSE(ended) << "cut before the timeout";
    const auto stopped = Clock::now();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_GE(Clock::now() - stopped, 300ms);
    EXPECT_FALSE(connection->isOpen());
}

TEST_F(ConnectionLimits, BeyondTheHardLimitTheReaderIsCutOffAtOnce) {
    open({64 * 1024, std::chrono::milliseconds{60'000}, 512 * 1024});
    fill(16 * 1024, 1024 * 1024);
    EXPECT_TRUE(waitUntil([&] { return ended; }));
}

// One message larger than every limit is in flight alone, and a reader that takes it is served.
TEST_F(ConnectionLimits, OneMessageInFlightNeverTripsTheHardLimit) {
    open({0, std::chrono::milliseconds{0}, 256 * 1024});
    connection->write(std::string(2 * 1024 * 1024, 'x'));
    runFor(50ms);
    EXPECT_FALSE(ended);
    peer->startReading();
    EXPECT_TRUE(peer->waitForSize(2 * 1024 * 1024));
    EXPECT_FALSE(ended);
}

// A reader that keeps taking bytes, however slowly, is never cut off by the stall rule.
TEST_F(ConnectionLimits, ASlowReaderThatKeepsReadingStays) {
    open({64 * 1024, std::chrono::milliseconds{500}, 64 * 1024 * 1024});
    fill(16 * 1024, 512 * 1024);
    std::atomic<bool> stop{false};
    const int fd = peer->descriptor();
    std::thread slow([&] {
        std::vector<char> buffer(16 * 1024);
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0 && ::recv(fd, buffer.data(), buffer.size(), 0) <= 0)
                return;
            std::this_thread::sleep_for(5ms); // a few hundred KB/s through its small buffer
        }
    });
    const bool drained = waitUntil([&] { return ended || connection->unsentBytes() == 0; }, 30s);
    stop = true;
    slow.join();
    EXPECT_TRUE(drained);
    EXPECT_FALSE(ended);
}

} // namespace
} // namespace tablelink::test
