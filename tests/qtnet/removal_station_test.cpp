// The game master removes participants over loopback: a kicked tablelink client reads why and
// stays away, even with reconnecting on; a participant that is not the game master cannot.
#include "net_test_support.h"

#include <gtest/gtest.h>

namespace tablelink::test {
namespace {

// One table with three parties: gm serves, alice is a full station driven through with(), and Bob
// is a raw peer whose received bytes show what the server relays.
class RemovalStationTest : public ::testing::Test {
protected:
    void SetUp() override {
        gm.station().setOwnUserName("GM");
        gm.station().openServer(0);
        ASSERT_EQ(gm.state().mode(), StationMode::Server);
        alice.with([&](TestStation& s) {
            s.station().setOwnUserName("Alice");
            // With reconnecting off, the kick test's check that no new try is pending would pass
            // whatever the kick did.
            s.station().setReconnect(true);
            s.station().openClient("127.0.0.1", gm.serverSocket().localPort());
        });
        // Alice must have her row before Bob connects, which fixes the order of the rows as GM,
        // Alice, Bob.
        ASSERT_TRUE(waitUntil([&] { return alice.users().size() == 2; }));
        bobPeer = std::make_unique<RawPeer>(gm.serverSocket().localPort());
        ASSERT_TRUE(bob().connected());
        bob().send("AddUser,Bob");
        ASSERT_TRUE(waitUntil([&] { return alice.users().size() == 3; }));
    }
    bool aliceLogged(const std::string& line) {
        return waitUntil([&] { return holds(alice.chatLog(), line); });
    }

    TestStation gm;
    StationThread alice;
    std::unique_ptr<RawPeer> bobPeer;
    RawPeer& bob() { return *bobPeer; }
};

TEST_F(RemovalStationTest, KickedClientReadsWhyAndDoesNotReconnect) {
    gm.station().removeParticipant("Alice", Removal::Kick, "too loud");
    EXPECT_TRUE(
        aliceLogged("[tablelink] ゲームマスターによりこの卓から外されました (理由: too loud)"));
    // The end of the connection has to be seen first: while still connected, a client is not
    // reconnecting anyway, and the next check would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return alice.mode() == StationMode::None; }));
    EXPECT_FALSE(alice.with([](TestStation& s) { return s.station().isReconnecting(); }));
    EXPECT_TRUE(waitUntil([&] {
        return holds(chatLinesIn(bob().received()),
                     "DiceBot : Alice はゲームマスターにより卓から外されました (理由: too loud)");
    }));
    // Three rows less Alice's leave the game master and Bob.
    EXPECT_TRUE(waitUntil([&] { return gm.state().userList().size() == 2; }));
}

TEST_F(RemovalStationTest, AParticipantThatIsNotTheGameMasterIsRefused) {
    alice.with([](TestStation& s) { s.station().removeParticipant("Bob", Removal::Ban, "x"); });
    EXPECT_TRUE(aliceLogged("[tablelink] 参加者を外せるのはゲームマスターだけです"));
    // Alice's next line reaches Bob after anything her request could have caused.
    alice.with([](TestStation& s) { s.station().sendChatLine("sentinel"); });
    ASSERT_TRUE(
        waitUntil([&] { return holds(chatLinesIn(bob().received()), "Alice : sentinel"); }));
    // The sentinel has arrived, so these lines include whatever the refused request could have put
    // before it.
    for (const std::string& line : chatLinesIn(bob().received()))
        EXPECT_EQ(line.find("/ban"), std::string::npos) << line;
    EXPECT_FALSE(bob().closedByServer());
    // GM, Alice and Bob all keep their rows.
    EXPECT_EQ(gm.state().userList().size(), 3);
}

} // namespace
} // namespace tablelink::test
