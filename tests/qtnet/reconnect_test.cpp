// A client that reconnects by itself, over loopback to a server station that is lost and comes
// back; the waits between the tries run on a manual clock.
#include "net_test_support.h"

#include "doubles/manual_timer.h"

#include <gtest/gtest.h>

#include <memory>

namespace tablelink::test {
namespace {

using Names = std::vector<std::string>;

// The client: the real sockets, and a clock that moves only when the test says.
struct ReconnectingClient {
    QtServerSocket unusedServer;
    QtClientSocket socket;
    fakes::ManualTimer timer;
    fakes::RecordingAlerts alerts;
    Station station{unusedServer, socket, timer, alerts};

    bool hasNotice(const std::string& text) const {
        for (const LogLine& line : station.state().chatLines()) {
            if (line.kind == LogLineKind::Notice && line.text == text)
                return true;
        }
        return false;
    }
};

class Reconnect : public ::testing::Test {
protected:
    void SetUp() override {
        serveAt(0);
        port = server->serverSocket().localPort();
        client.station.setOwnUserName("Alice");
        client.station.setReconnect(true);
        client.station.openClient("127.0.0.1", port);
        ASSERT_TRUE(serverShows({"GM", "Alice"}));
    }
    void serveAt(quint16 at) {
        server = std::make_unique<TestStation>();
        server->station().setOwnUserName("GM");
        server->station().openServer(at);
        ASSERT_EQ(server->state().mode(), StationMode::Server);
    }
    bool serverShows(const Names& rows) {
        return waitUntil([&] { return server->state().userList().rows() == rows; });
    }
    void clientSeesTheEnd() {
        ASSERT_TRUE(waitUntil([&] { return client.station.state().mode() == StationMode::None; }));
    }
    // The serving station goes away without ending the table (a crash, a cut cable): its sockets
    // close with nothing said.
    void serverLost() {
        server.reset();
        clientSeesTheEnd();
    }

    std::unique_ptr<TestStation> server;
    quint16 port = 0;
    ReconnectingClient client;
};

TEST_F(Reconnect, ALostServerIsTriedAgainUntilItIsBackAndTheNameJoinsAgain) {
    serverLost();
    EXPECT_TRUE(client.station.isReconnecting());
    EXPECT_TRUE(client.alerts.shown.empty()) << "no dialog for a lost connection";
    EXPECT_TRUE(client.hasNotice("1 秒後に再接続します (1 回目)"));

    // The first try finds nothing listening and waits twice as long.
    client.timer.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(client.timer.pendingCount(), 1u) << "not before its second";
    client.timer.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitUntil(
        [&] { return client.hasNotice("接続できませんでした。2 秒後に再接続します (2 回目)"); }));
    EXPECT_FALSE(client.hasNotice("接続できませんでした")) << "one line per try";
    EXPECT_TRUE(client.alerts.shown.empty()) << "a failed try shows no dialog";
    EXPECT_TRUE(client.station.isReconnecting());

    serveAt(port);
    client.timer.advance(std::chrono::seconds(2));
    EXPECT_TRUE(serverShows({"GM", "Alice"})) << "announced as a joining client";
    EXPECT_TRUE(waitUntil([&] { return client.station.state().mode() == StationMode::Client; }));
    EXPECT_FALSE(client.station.isReconnecting());
    EXPECT_TRUE(client.hasNotice("再接続しました"));

    // A connection that succeeded starts the count again.
    serverLost();
    EXPECT_EQ(client.station.state().chatLines().back().text, "1 秒後に再接続します (1 回目)");
}

TEST_F(Reconnect, DisconnectStopsTheTries) {
    serverLost();
    ASSERT_TRUE(client.station.isReconnecting());
    client.station.leave();
    EXPECT_FALSE(client.station.isReconnecting());
    EXPECT_EQ(client.timer.pendingCount(), 0u);
    serveAt(port);
    client.timer.advance(std::chrono::seconds(60));
    // The server's own row alone: had a try gone out, Alice would join before this sentinel.
    RawPeer sentinel(port);
    ASSERT_TRUE(sentinel.send("AddUser,Sentinel\n"));
    EXPECT_TRUE(serverShows({"GM", "Sentinel"}));
    EXPECT_EQ(client.station.state().mode(), StationMode::None);
}

TEST_F(Reconnect, TheUsersOwnDisconnectAndTheSettingOffDoNotTryAgain) {
    client.station.leave();
    EXPECT_FALSE(client.station.isReconnecting());
    EXPECT_EQ(client.timer.pendingCount(), 0u);

    client.station.setReconnect(false);
    client.station.openClient("127.0.0.1", port);
    ASSERT_TRUE(waitUntil([&] { return client.station.state().mode() == StationMode::Client; }));
    serverLost();
    EXPECT_FALSE(client.station.isReconnecting());
    EXPECT_EQ(client.timer.pendingCount(), 0u);
}

// A table that ended said so: the client has nothing to try again (its notice: the headless tests).
TEST_F(Reconnect, ATableThatEndedIsNotTriedAgain) {
    server->station().leave();
    clientSeesTheEnd();
    EXPECT_FALSE(client.station.isReconnecting());
    EXPECT_EQ(client.timer.pendingCount(), 0u);
    EXPECT_EQ(client.station.state().chatLog().back(), "DiceBot : セッションを終了しました");
}

} // namespace
} // namespace tablelink::test
