// Client stations against a server station, all on the real socket layer. The server runs on
// the test thread; each client has its own thread, as it would have its own process, so that
// the server's pauses keep messages apart as they do between machines.
#include "net_test_support.h"

#include "core/base/error_texts.h"

#include <gtest/gtest.h>

namespace tablelink::test {
namespace {

using Names = std::vector<std::string>;

class ClientStationTest : public ::testing::Test {
protected:
    void SetUp() override {
        gm.station().setOwnUserName("GM");
        gm.station().openServer(0);
        ASSERT_EQ(gm.state().mode(), StationMode::Server);
    }

    StationThread& join(const std::string& name) {
        clients.push_back(std::make_unique<StationThread>());
        StationThread& client = *clients.back();
        const quint16 port = gm.serverSocket().localPort();
        client.with([&](TestStation& s) {
            s.station().setOwnUserName(name);
            s.station().openClient("127.0.0.1", port);
        });
        const std::size_t rows = gm.state().userList().rows().size() + 1;
        EXPECT_TRUE(everyoneHas([&](const Names& users) { return users.size() == rows; }));
        EXPECT_TRUE(waitUntil([&] {
            for (const auto& c : clients) {
                if (c->gmIndex() != gm.state().gmIndex())
                    return false;
            }
            return true;
        }));
        return client;
    }
    // Waits until the server's and every client's participant list satisfy `ok`.
    bool everyoneHas(const std::function<bool(const Names&)>& ok) {
        return waitUntil([&] {
            if (!ok(gm.state().userList().rows()))
                return false;
            for (const auto& c : clients) {
                if (!ok(c->users()))
                    return false;
            }
            return true;
        });
    }
    bool everyoneShows(const Names& users) {
        return everyoneHas([&](const Names& u) { return u == users; });
    }
    bool everyoneLogged(const Names& log) {
        return waitUntil([&] {
            if (gm.state().chatLog() != log)
                return false;
            for (const auto& c : clients) {
                if (c->chatLog() != log)
                    return false;
            }
            return true;
        });
    }
    bool everyoneHasGameMaster(int index) {
        return waitUntil([&] {
            if (gm.state().gmIndex() != index)
                return false;
            for (const auto& c : clients) {
                if (c->gmIndex() != index)
                    return false;
            }
            return true;
        });
    }

    TestStation gm;
    std::vector<std::unique_ptr<StationThread>> clients;
};

TEST_F(ClientStationTest, JoiningClientsMirrorTheServersListAndGameMaster) {
    StationThread& alice = join("Alice");
    StationThread& bob = join("Bob");
    EXPECT_TRUE(everyoneShows({"GM", "Alice", "Bob"}));
    for (StationThread* c : {&alice, &bob}) {
        EXPECT_EQ(c->mode(), StationMode::Client);
        EXPECT_EQ(c->gmIndex(), 0);
        EXPECT_FALSE(c->gmRights());
        EXPECT_TRUE(c->with([](TestStation& s) { return s.alerts().errors.empty(); }));
    }
}

TEST_F(ClientStationTest, ChatLinesReachEveryStationOnlyThroughTheRelay) {
    StationThread& alice = join("Alice");
    join("Bob");
    const auto logAfterSending = alice.with([](TestStation& s) {
        s.station().sendChatLine("hello, \"all\"");
        return s.state().chatLog();
    });
    EXPECT_TRUE(logAfterSending.empty()) << "a client logs its own line only when relayed";
    EXPECT_TRUE(everyoneLogged({"Alice : hello, \"all\""}));
    gm.station().sendChatLine("");
    EXPECT_TRUE(everyoneLogged({"Alice : hello, \"all\"", "GM : "}));
}

TEST_F(ClientStationTest, RenameReachesEveryStationAndTheNewNameMaySpeak) {
    StationThread& alice = join("Alice");
    join("Bob");
    alice.with([](TestStation& s) {
        s.station().setOwnUserName("Alice Liddell");
        s.station().announceOwnName();
    });
    EXPECT_TRUE(everyoneShows({"GM", "Alice Liddell", "Bob"}));
    alice.with([](TestStation& s) { s.station().sendChatLine("renamed"); });
    EXPECT_TRUE(everyoneLogged({"Alice Liddell : renamed"}));
    gm.station().setOwnUserName("Game Master");
    gm.station().announceOwnName();
    EXPECT_TRUE(everyoneShows({"Game Master", "Alice Liddell", "Bob"}));
}

TEST_F(ClientStationTest, GameMasterRolePassesToAClientAndBack) {
    StationThread& alice = join("Alice");
    StationThread& bob = join("Bob");
    gm.station().pickGameMaster(1);
    EXPECT_TRUE(everyoneHasGameMaster(1));
    EXPECT_TRUE(waitUntil([&] { return alice.gmRights(); }));
    EXPECT_FALSE(bob.gmRights());
    EXPECT_FALSE(gm.state().gmRights());

    gm.station().pickGameMaster(2);
    EXPECT_TRUE(everyoneHasGameMaster(2));
    EXPECT_TRUE(waitUntil([&] { return bob.gmRights() && !alice.gmRights(); }));

    gm.station().pickGameMaster(0);
    EXPECT_TRUE(everyoneHasGameMaster(0));
    EXPECT_TRUE(waitUntil([&] { return !bob.gmRights(); }));
    EXPECT_TRUE(gm.state().gmRights());
}

TEST_F(ClientStationTest, ClientLeavingRemovesItsRowEverywhereAndKeepsTheGameMaster) {
    StationThread& alice = join("Alice");
    StationThread& bob = join("Bob");
    gm.station().pickGameMaster(2);
    EXPECT_TRUE(everyoneHasGameMaster(2));
    alice.with([](TestStation& s) { s.station().sendChatLine("bye"); });
    EXPECT_TRUE(everyoneLogged({"Alice : bye"}));

    alice.with([](TestStation& s) { s.station().leave(); });
    EXPECT_EQ(alice.mode(), StationMode::None);
    EXPECT_TRUE(alice.users().empty());
    EXPECT_EQ(alice.gmIndex(), -1);
    EXPECT_EQ(alice.chatLog(), Names{"Alice : bye"});
    EXPECT_TRUE(waitUntil([&] {
        return gm.state().userList().rows() == Names{"GM", "Bob"} &&
               bob.users() == Names{"GM", "Bob"};
    }));
    // Both sides lowered the index the same way: it still names Bob.
    EXPECT_EQ(gm.state().gmIndex(), 1);
    EXPECT_EQ(bob.gmIndex(), 1);
    EXPECT_TRUE(bob.gmRights());
}

TEST_F(ClientStationTest, ServerClosingEndsEveryClientWithALastLineAndKeepsTheirChatLogs) {
    StationThread& alice = join("Alice");
    StationThread& bob = join("Bob");
    gm.station().sendChatLine("closing");
    EXPECT_TRUE(everyoneLogged({"GM : closing"}));
    gm.station().leave();
    EXPECT_TRUE(waitUntil(
        [&] { return alice.mode() == StationMode::None && bob.mode() == StationMode::None; }));
    for (StationThread* c : {&alice, &bob}) {
        EXPECT_TRUE(c->users().empty());
        EXPECT_EQ(c->gmIndex(), -1);
        EXPECT_FALSE(c->gmRights());
        EXPECT_EQ(c->chatLog(), (Names{"GM : closing", "DiceBot : セッションを終了しました"}));
        EXPECT_TRUE(c->with([](TestStation& s) { return s.alerts().errors.empty(); }));
    }
}

// Failed openings need no server: one station on the test thread.
class ClientOpeningTest : public ::testing::Test {
protected:
    TestStation station;
    fakes::RecordingAlerts& alerts = station.alerts();
};

TEST_F(ClientOpeningTest, RefusedConnectionBeepsAndShowsTheDialogOnce) {
    station.station().openClient("127.0.0.1", freePort());
    ASSERT_TRUE(waitUntil([&] { return alerts.connectFailures() > 0; }));
    runFor(200ms);
    EXPECT_EQ(alerts.beeps(), 1);
    EXPECT_EQ(alerts.connectFailures(), 1);
    EXPECT_TRUE(alerts.errors.empty());
    EXPECT_EQ(station.state().mode(), StationMode::None);
}

TEST_F(ClientOpeningTest, EmptyAddressIsReported) {
    station.station().openClient("", 2000);
    EXPECT_EQ(alerts.errors, Names{withFullStop(std::string(kNoAddressText))});
    runFor(100ms);
    EXPECT_EQ(alerts.beeps(), 0);
    EXPECT_EQ(alerts.connectFailures(), 0);
}

TEST_F(ClientOpeningTest, AddressThatDoesNotConvertFailsAsAnUnreachableOne) {
    station.station().openClient("192.168.1.300", 2000);
    EXPECT_EQ(alerts.connectFailures(), 0) << "told inside the opening";
    ASSERT_TRUE(waitUntil([&] { return alerts.connectFailures() > 0; }));
    runFor(100ms);
    EXPECT_EQ(alerts.beeps(), 1);
    EXPECT_EQ(alerts.connectFailures(), 1);
    EXPECT_TRUE(alerts.errors.empty());
}

TEST_F(ClientOpeningTest, SecondOpeningWhileAnAttemptIsPendingIsTheOnlyOneThatCounts) {
    TestStation server;
    server.station().openServer(0);
    station.station().setOwnUserName("Alice");
    station.station().openClient("127.0.0.1", freePort());
    station.station().openClient("127.0.0.1", server.serverSocket().localPort());
    ASSERT_TRUE(waitUntil([&] { return server.state().userList().size() == 2; }));
    EXPECT_EQ(station.state().mode(), StationMode::Client);
    runFor(200ms);
    EXPECT_EQ(alerts.beeps(), 0);
    EXPECT_EQ(alerts.connectFailures(), 0);
}

TEST_F(ClientOpeningTest, ServerOpenedWhileAClientAttemptIsPendingAbandonsTheAttempt) {
    station.station().openClient("127.0.0.1", freePort());
    station.station().openServer(0);
    runFor(200ms);
    EXPECT_EQ(station.state().mode(), StationMode::Server);
    EXPECT_EQ(alerts.connectFailures(), 0);
}

} // namespace
} // namespace tablelink::test
