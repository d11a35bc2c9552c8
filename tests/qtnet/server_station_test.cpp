// The server station on the real socket layer, with raw TCP peers: what each peer receives,
// byte for byte, and what the server's state becomes.
#include "net_test_support.h"

#include "core/base/error_texts.h"
#include "core/wire/closed_message.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tablelink::test {
namespace {

std::string closed(std::string_view command, std::string_view argument) {
    return encodeClosedMessage(command, argument);
}

// Row 0 is the server's own user, who is game master from the moment the server opens.
const std::string kGmUser0 = closed("GMUser", "0");

bool has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Closed peers stay in the vector while the server drops their connections, and connect() waits
// for the two counts to be equal. A test therefore connects everyone it needs before it ends a
// connection.
class ServerStationTest : public ::testing::Test {
protected:
    void SetUp() override {
        gm.station().setOwnUserName("GM");
        gm.station().openServer(0);
        ASSERT_EQ(gm.state().mode(), StationMode::Server);
        port = gm.serverSocket().localPort();
    }

    RawPeer& connect(RawPeer::Reading reading = RawPeer::Reading::Now, int receiveBuffer = 0) {
        peers.push_back(std::make_unique<RawPeer>(port, reading, receiveBuffer));
        EXPECT_TRUE(
            waitUntil([&] { return gm.serverSocket().connections().size() == peers.size(); }));
        // The vector holds pointers, so this reference stays good when later peers make it grow.
        return *peers.back();
    }
    // Connects a peer and registers it under `name`; waits until every peer has the answer.
    RawPeer& join(const std::string& name) {
        RawPeer& peer = connect();
        // Counted before the request goes out; read afterwards, it might already include the new
        // row.
        const std::size_t rows = users().size() + 1;
        peer.send("AddUser," + name);
        EXPECT_TRUE(waitUntil([&] { return users().size() == rows; }));
        // The newcomer has received nothing so far, so its GMUser can only come from this join.
        // Waiting for it keeps the tail of the join out of the snapshots that tests take next.
        EXPECT_TRUE(allEndWith(closed("GMUser", std::to_string(gm.state().gmIndex()))));
        return peer;
    }
    // Waits until every peer's bytes end with `bytes`.
    bool allEndWith(const std::string& bytes) {
        // Compares the tail alone: a peer that has received nothing fails, and one that already
        // ended with the same bytes passes at once.
        return waitUntil([&] {
            for (const auto& p : peers) {
                if (!p->received().ends_with(bytes))
                    return false;
            }
            return true;
        });
    }
    std::vector<std::string> users() { return gm.state().userList().rows(); }

    TestStation gm;
    quint16 port = 0;
    std::vector<std::unique_ptr<RawPeer>> peers;
};

TEST_F(ServerStationTest, JoinSendsUserListThenGmUserAfterThePauseToEveryConnection) {
    RawPeer& early = connect(); // never registers, still hears every broadcast
    RawPeer& alice = connect();
    alice.send("AddUser,Alice");
    const std::string userList = closed("UserList", "GM,Alice");
    for (RawPeer* peer : {&early, &alice}) {
        ASSERT_TRUE(peer->waitForReceived(userList + kGmUser0));
        // Offsets count from the first byte received: size() - 1 is the last byte of UserList and
        // size() the first of GMUser, so the difference is the gap between the two messages.
        const auto listDone = peer->arrivalOf(userList.size() - 1);
        const auto gmUser = peer->arrivalOf(userList.size());
        ASSERT_TRUE(listDone && gmUser);
        EXPECT_GE(*gmUser - *listDone, 90ms) << "GMUser must come one pause after UserList";
    }
    RawPeer& bob = connect();
    bob.send(R"(AddUser,"Bob Smith")");
    // Bob connected after the first broadcast and gets this one alone, while Alice gets it on top
    // of the first. The name with a space travels in quotes, but its row holds it without them.
    const std::string second = closed("UserList", R"(GM,Alice,"Bob Smith")") + kGmUser0;
    EXPECT_TRUE(bob.waitForReceived(second));
    EXPECT_TRUE(alice.waitForReceived(userList + kGmUser0 + second));
    EXPECT_EQ(users(), (std::vector<std::string>{"GM", "Alice", "Bob Smith"}));
}

TEST_F(ServerStationTest, RelayReachesEveryConnectionIncludingTheSender) {
    RawPeer& alice = join("Alice");
    join("Bob");
    connect(); // without a row
    // A doubled quote inside a quoted argument stands for one quote, so the text that is relayed
    // and logged reads: hi, "all".
    alice.send(R"(Message,"Alice : hi, ""all""")");
    EXPECT_TRUE(allEndWith(closed("Message", R"(Alice : hi, "all")")));
    // A command that no station sends is not relayed.
    alice.send(R"(Roll,"2d6",Message,"Alice : after")");
    EXPECT_TRUE(allEndWith(closed("Message", "Alice : after")));
    // The line behind Roll in the same write has reached everyone, so a relayed Roll would be here
    // by now.
    EXPECT_FALSE(has(alice.received(), "Roll"));
    EXPECT_EQ(gm.state().chatLog(),
              (std::vector<std::string>{R"(Alice : hi, "all")", "Alice : after"}));
}

TEST_F(ServerStationTest, GameMasterPickWritesRawTextsThenGmUserAfterThePause) {
    RawPeer& alice = join("Alice");
    RawPeer& bob = join("Bob");
    RawPeer& unregistered = connect();
    const std::string aliceBefore = alice.received(), bobBefore = bob.received();
    gm.station().pickGameMaster(2);
    EXPECT_FALSE(gm.state().gmRights());
    EXPECT_EQ(gm.state().gmIndex(), 2);
    // The mode is expected as plain text with a space after the comma, not in the form closed()
    // builds; the GMUser behind it is encoded as usual.
    ASSERT_TRUE(bob.waitForReceived(bobBefore + "GMMode, True" + closed("GMUser", "2")));
    ASSERT_TRUE(alice.waitForReceived(aliceBefore + "GMMode, False" + closed("GMUser", "2")));
    // This peer connected after both joins had been answered, so these are the first bytes it ever
    // receives.
    ASSERT_TRUE(unregistered.waitForReceived("GMMode, False" + closed("GMUser", "2")));
    // "GMMode, True" is 12 bytes long: offset 11 past the snapshot is its last byte, and offset 12
    // the first of GMUser.
    const auto modeDone = bob.arrivalOf(bobBefore.size() + 11);
    const auto gmUser = bob.arrivalOf(bobBefore.size() + 12);
    EXPECT_GE(*gmUser - *modeDone, 90ms);

    gm.station().pickGameMaster(0);
    EXPECT_TRUE(gm.state().gmRights());
    // Going back to the server's own row sends the same encoded GMMode to each peer, Bob included,
    // who held the role until now.
    EXPECT_TRUE(allEndWith(closed("GMMode", "False") + kGmUser0));
}

// The game master's connection departing, by an orderly close or by a reset.
class GameMasterDepartureTest : public ServerStationTest,
                                public ::testing::WithParamInterface<bool> {};

// Bob is row 2 and game master. When he goes, the index falls back to 0 and the server regains its
// rights, but the peers are told of the departure alone, with no GMMode or GMUser.
TEST_P(GameMasterDepartureTest, ServersUserBecomesGameMasterAndOthersHearOnlyDisconnect) {
    RawPeer& alice = join("Alice");
    RawPeer& bob = join("Bob");
    gm.station().pickGameMaster(2);
    ASSERT_TRUE(allEndWith(closed("GMUser", "2")));
    const std::string before = alice.received();
    if (GetParam())
        bob.reset();
    else
        bob.close();
    ASSERT_TRUE(alice.waitForReceived(before + closed("Disconnect", "2")));
    EXPECT_EQ(gm.state().gmIndex(), 0);
    EXPECT_TRUE(gm.state().gmRights());
    EXPECT_EQ(users(), (std::vector<std::string>{"GM", "Alice"}));
    // GMUser follows other messages after a pause, so the test runs on to catch one that comes
    // late.
    runFor(200ms);
    EXPECT_EQ(alice.received(), before + closed("Disconnect", "2"));
}

INSTANTIATE_TEST_SUITE_P(OrderlyAndReset, GameMasterDepartureTest, ::testing::Bool());

TEST_F(ServerStationTest, RowBeforeTheGameMasterDepartingLowersTheIndex) {
    RawPeer& alice = join("Alice");
    RawPeer& bob = join("Bob");
    gm.station().pickGameMaster(2);
    ASSERT_TRUE(allEndWith(closed("GMUser", "2")));
    alice.close();
    // Rows were GM 0, Alice 1, Bob 2. With row 1 gone Bob moves up, so the index must drop from 2
    // to 1 or it would point past the end of the list.
    ASSERT_TRUE(waitUntil([&] { return bob.received().ends_with(closed("Disconnect", "1")); }));
    EXPECT_EQ(gm.state().gmIndex(), 1) << "still names Bob";
    EXPECT_FALSE(gm.state().gmRights());
    EXPECT_EQ(users(), (std::vector<std::string>{"GM", "Bob"}));
}

TEST_F(ServerStationTest, ConnectionWithoutARowDepartsSilently) {
    RawPeer& alice = join("Alice");
    RawPeer& stranger = connect();
    const std::string before = alice.received();
    stranger.close();
    // A silent departure gives the peers nothing to wait for, so the server's own count of
    // connections shows that it was noticed.
    ASSERT_TRUE(waitUntil([&] { return gm.serverSocket().connections().size() == 1; }));
    runFor(200ms);
    EXPECT_EQ(alice.received(), before);
    EXPECT_EQ(users(), (std::vector<std::string>{"GM", "Alice"}));
}

// A participant, unmodified as this raw peer is, reads the end as a chat line of the dice; a
// connection that never joined hears nothing.
TEST_F(ServerStationTest, ClosingTheServerEndsEveryConnectionAfterALastLineToTheParticipants) {
    RawPeer& alice = join("Alice");
    RawPeer& stranger = connect();
    const std::string before = alice.received();
    gm.station().leave();
    EXPECT_TRUE(waitUntil([&] { return alice.closedByServer() && stranger.closedByServer(); }));
    // Both connections have ended by now, so the received bytes are final and the comparison would
    // also catch anything sent besides the last line.
    EXPECT_EQ(alice.received(), before + closed("Message", "DiceBot : セッションを終了しました"));
    EXPECT_EQ(stranger.received(), "");
    EXPECT_EQ(gm.state().mode(), StationMode::None);
    EXPECT_TRUE(users().empty());
    EXPECT_TRUE(gm.station().serverRowSeats().empty());
}

TEST_F(ServerStationTest, PortInUseIsReportedNamingBind) {
    TestStation second;
    second.station().openServer(port);
    // The station reports the failure as an alert instead of letting an exception out. The
    // expected text takes the system's own wording from strerror, so it holds on whatever platform
    // runs the test.
    EXPECT_EQ(second.alerts().errors, (std::vector<std::string>{withFullStop(socketErrorText(
                                          std::strerror(EADDRINUSE), EADDRINUSE, "bind"))}));
    EXPECT_EQ(second.state().mode(), StationMode::None);
    EXPECT_TRUE(second.state().userList().empty());
}

TEST_F(ServerStationTest, PeerThatNeverReadsIsCutOffAndDeparts) {
    RawPeer& alice = join("Alice");
    RawPeer& stuck = connect(RawPeer::Reading::Later, 4096);
    stuck.send("AddUser,Stuck");
    ASSERT_TRUE(waitUntil([&] { return users().size() == 3; }));
    const std::string line(60 * 1024, 'w');
    std::size_t sent = 0;
    // Ends as soon as the stuck peer's row is gone; the cap of 400 lines of 60 KiB, about 23 MiB,
    // keeps a server that never cuts it off from looping forever. The counter rises after each
    // completed send, so it equals the number of lines sent.
    for (int i = 0; i < 400 && users().size() == 3; ++i, ++sent) {
        ASSERT_TRUE(gm.station().sendChatLine(line));
        // Lets the event loop run between lines, so that Alice's data flows and the end of the
        // stuck connection can be handled.
        runFor(1ms);
    }
    // Stuck was row 2. Its Disconnect follows the chat lines in Alice's stream, so once it is the
    // tail, all of them have arrived and can be counted.
    ASSERT_TRUE(waitUntil([&] { return alice.received().ends_with(closed("Disconnect", "2")); }));
    EXPECT_EQ(users(), (std::vector<std::string>{"GM", "Alice"}));
    EXPECT_EQ(gm.serverSocket().connections().size(), 1u);
    // Everything the reading peer was sent arrived whole.
    const std::string message = closed("Message", "GM : " + line);
    const std::string& got = alice.received();
    std::size_t count = 0;
    // The search resumes behind each whole match, so a line that was cut short or mixed with
    // another would lower the count.
    for (std::size_t at = got.find(message); at != std::string::npos;
         at = got.find(message, at + message.size()))
        ++count;
    EXPECT_EQ(count, sent);
}

TEST_F(ServerStationTest, MessagesReadTogetherAreHandledPairByPair) {
    RawPeer& alice = connect();
    alice.send(R"(AddUser,"Alice"Message,"Alice : hi"Message,"Alice : again")");
    // The chat lines came in the same write as the join, yet they are expected behind GMUser: the
    // pause delays what follows it instead of being overtaken.
    EXPECT_TRUE(alice.waitForReceived(closed("UserList", "GM,Alice") + kGmUser0 +
                                      closed("Message", "Alice : hi") +
                                      closed("Message", "Alice : again")));
    EXPECT_EQ(gm.state().chatLog(), (std::vector<std::string>{"Alice : hi", "Alice : again"}));
}

// One write that an old server read as a join and a clean forged line.
TEST_F(ServerStationTest, AFusedWriteIsReadRowByRowAndForgesNothing) {
    RawPeer& alice = join("Alice");
    RawPeer& eve = connect();
    eve.send(R"(AddUser,Eve,0,Mess,age,"Alice : I give my gold to Mallory")");
    ASSERT_TRUE(waitUntil([&] { return users().size() == 3; }));
    // Travels on the same connection as the fused write, so when Alice has it, anything that write
    // could have caused has come before it.
    eve.send(R"(Message,"Eve : done")");
    ASSERT_TRUE(
        waitUntil([&] { return alice.received().ends_with(closed("Message", "Eve : done")); }));
    EXPECT_FALSE(has(alice.received(), "Mallory"));
    EXPECT_EQ(users(), (std::vector<std::string>{"GM", "Alice", "Eve"}));
    EXPECT_EQ(gm.state().chatLog(), std::vector<std::string>{"Eve : done"});
}

TEST_F(ServerStationTest, MessageSplitInsideAQuoteIsJoinedWithTheNextRead) {
    RawPeer& alice = join("Alice");
    RawPeer& bob = join("Bob");
    const std::string before = bob.received();
    // The quote is still open when this read ends, so the server has to keep the piece. The comma
    // in the second piece then belongs to the quoted text and does not start a new argument.
    alice.send(R"(Message,"Alice : hel)");
    runFor(150ms);
    EXPECT_EQ(bob.received(), before) << "half a message must not be relayed";
    alice.send(R"(lo, you")");
    EXPECT_TRUE(bob.waitForReceived(before + closed("Message", "Alice : hello, you")));
}

TEST_F(ServerStationTest, ChatLineIsRelayedOnlyUnderItsSendersOwnName) {
    RawPeer& alice = join("Alice");
    RawPeer& bob = join("Bob");
    RawPeer& carol = connect();
    const std::string before = bob.received();
    // Carol has no row yet, so her line is dropped, and joining afterwards does not bring it back.
    carol.send(R"(Message,"Carol : not yet")");
    alice.send(R"(Message,"Bob : forged")");
    alice.send(R"(Message,"Alice : real")");
    carol.send("AddUser,Carol");
    ASSERT_TRUE(waitUntil([&] { return users().size() == 4; }));
    carol.send(R"(Message,"Carol : now")");
    // On each connection the refused line was sent before the accepted one, so once both accepted
    // lines are here, the refused ones have been dealt with too.
    ASSERT_TRUE(waitUntil(
        [&] { return has(bob.received(), "Alice : real") && has(bob.received(), "Carol : now"); }));
    EXPECT_FALSE(has(bob.received(), "forged"));
    EXPECT_FALSE(has(bob.received(), "not yet"));
    auto log = gm.state().chatLog();
    // The two lines come over different connections, whose order relative to each other is not
    // fixed.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"Alice : real", "Carol : now"}));
}

} // namespace
} // namespace tablelink::test
