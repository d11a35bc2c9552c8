// The game master removes participants: who may, whom, what everyone reads, and a ban that
// shuts out an address (never loopback) for the rest of the table.
#include "core/server/removal_request.h"
#include "core/wire/closed_message.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tablelink {
namespace {

// Gives the exact bytes a chat line takes on the wire, so the tests below can compare whole events
// such as "7 <- " plus these bytes.
std::string message(std::string_view line) {
    return encodeClosedMessage(command::Message, line);
}

// A server "GM" with Alice (7, from 192.0.2.7), Bob (8, from 192.0.2.8) and Carol (9, loopback).
class ServerRemoval : public testing::Test, protected fakes::StationRig {
protected:
    void SetUp() override {
        station.setOwnUserName("GM");
        station.openServer(2000);
        alice = &joinFrom("7", "Alice", "192.0.2.7");
        bob = &joinFrom("8", "Bob", "192.0.2.8");
        carol = &join("9", "Carol");
    }
    // Joins a client from a chosen address, which the ban tests depend on. The name goes between
    // quotes as it stands, so it must not contain a double quote itself. Advancing past the send
    // pause and then clearing the events keeps the traffic of the join out of what a test looks
    // for later.
    fakes::FakeConnection& joinFrom(std::string label, std::string_view name, std::string address) {
        fakes::FakeConnection& connection = server.accept(std::move(label), std::move(address));
        server.deliver(connection, "AddUser,\"" + std::string(name) + "\"");
        timer.advance(kSendPause);
        timeline.events.clear();
        return connection;
    }
    // Sends the line as given: the caller writes the "Alice : " prefix itself, as a client does.
    void say(fakes::FakeConnection& from, const std::string& line) {
        server.deliver(from, command::Message, line);
    }
    // Matches one whole event, label and bytes included, and says nothing about its position.
    bool wrote(const std::string& event) const {
        return std::ranges::find(timeline.events, event) != timeline.events.end();
    }
    // Looks for a part of the text in the events of all connections, which suits checks that
    // something was never relayed.
    bool wroteToAnyone(std::string_view text) const {
        return std::ranges::any_of(timeline.events, [&](const std::string& e) {
            return e.find(text) != std::string::npos;
        });
    }

    fakes::FakeConnection* alice = nullptr;
    fakes::FakeConnection* bob = nullptr;
    fakes::FakeConnection* carol = nullptr;
};

TEST_F(ServerRemoval, GameMasterKickTellsTheRemovedWhyThenTheTableAndCloses) {
    station.sendChatLine("/kick Bob spamming the table");
    const std::string announcement = message(
        "DiceBot : Bob はゲームマスターにより卓から外されました (理由: spamming the table)");
    for (const char* label : {"7", "8", "9"})
        EXPECT_TRUE(wrote(std::string(label) + " <- " + announcement)) << label;
    const std::string removed =
        "8 <- " +
        message(
            "[tablelink] ゲームマスターによりこの卓から外されました (理由: spamming the table)");
    // The close has to be the very next event after the notice, so the removed participant can
    // read the reason before the connection ends.
    const auto at = std::ranges::find(timeline.events, removed);
    ASSERT_NE(at, timeline.events.end());
    EXPECT_EQ(*(at + 1), "8 closed");
    EXPECT_FALSE(wroteToAnyone("/kick"));
    // Reports the end of Bob's connection back to the server; the user list is compared after
    // that.
    server.closeConnection(*bob);
    EXPECT_EQ(userList(), (std::vector<std::string>{"GM", "Alice", "Carol"}));
}

// Every request is taken, none relayed; only the game master's is carried out.
TEST_F(ServerRemoval, RequestsThatAreRefusedSayWhyToTheOneWhoAsked) {
    // One refused request: who types it, which row is game master at that time, the typed text and
    // the expected answer.
    struct Case {
        const char* from; // a label, or "" for the serving station's own user
        int gm;
        const char* typed;
        const char* told;
    };
    const Case cases[] = {
        {"7", 0, "/kick Bob", "参加者を外せるのはゲームマスターだけです"},
        {"7", 0, "/ban Bob because", "参加者を外せるのはゲームマスターだけです"},
        {"", 0, "/kick Dave", "その名前の参加者はいません: Dave"},
        {"", 0, "/kick GM", "サーバー自身は外せません"},
        {"7", 1, "/kick Alice", "自分自身は外せません"},
        {"7", 1, "/kick GM", "サーバー自身は外せません"},
    };
    for (const Case& c : cases) {
        // Picking sends messages of its own, so they are let out and cleared before the request is
        // typed. Row 1 is Alice, which makes her the game master in the last two cases.
        station.pickGameMaster(c.gm);
        timer.advance(kSendPause);
        timeline.events.clear();
        const std::size_t notices = state().chatLog().size();
        // The station's own user types without a prefix and reads the answer in the chat log. A
        // case with a label speaks through Alice's connection and gets the answer there, marked
        // "[tablelink] ".
        if (std::string_view(c.from).empty())
            station.sendChatLine(c.typed);
        else
            say(*alice, std::string("Alice : ") + c.typed);
        if (std::string_view(c.from).empty()) {
            // The log grows from case to case, so its size must rise first; otherwise an older
            // line could pass for the answer.
            ASSERT_GT(state().chatLog().size(), notices) << c.typed;
            EXPECT_EQ(state().chatLog().back(), c.told) << c.typed;
        } else {
            EXPECT_TRUE(wrote("7 <- " + message(std::string("[tablelink] ") + c.told))) << c.typed;
        }
        EXPECT_FALSE(wroteToAnyone(c.typed)) << c.typed;
        EXPECT_EQ(userList().size(), 4u) << c.typed;
    }
}

TEST_F(ServerRemoval, ABannedAddressIsRefusedForTheRestOfTheTableOthersStillJoin) {
    station.sendChatLine("/ban Alice");
    EXPECT_TRUE(
        wrote("7 <- " + message("[tablelink] ゲームマスターによりこの卓から締め出されました")));
    server.closeConnection(*alice);
    timeline.events.clear();

    // The refusal comes on accept, before the client has sent a name: the notice and the close are
    // the whole timeline.
    fakes::FakeConnection& again = server.accept("10", "192.0.2.7");
    EXPECT_EQ(timeline.events,
              (std::vector<std::string>{
                  "10 <- " + message("[tablelink] この卓から締め出されています"), "10 closed"}));
    // A name sent on the refused connection must not create a row, so "Alice2" is absent from the
    // list below.
    server.deliver(again, "AddUser,\"Alice2\"");
    server.closeConnection(again);
    joinFrom("11", "Dave", "192.0.2.99");
    EXPECT_EQ(userList(), (std::vector<std::string>{"GM", "Bob", "Carol", "Dave"}));

    // A new table forgets the bans.
    station.leave();
    station.openServer(2000);
    timeline.events.clear();
    // Accepting is enough here, because the refusal above was already written at that point.
    server.accept("12", "192.0.2.7");
    EXPECT_FALSE(wroteToAnyone("締め出されています"));
}

TEST_F(ServerRemoval, LoopbackIsKickedNeverBanned) {
    station.sendChatLine("/ban Carol");
    const auto& log = state().chatLog();
    EXPECT_NE(std::ranges::find(log,
                                "このコンピューターからの接続 (ループバック) は締め出せないため、"
                                "外すだけにしました"),
              log.end());
    EXPECT_TRUE(wrote("9 <- " + message("[tablelink] ゲームマスターによりこの卓から外されました")));
    server.closeConnection(*carol);
    // Joining again from loopback shows that no ban was kept: Carol gets a new row at the end of
    // the list.
    joinFrom("10", "Carol", "127.0.0.1");
    EXPECT_EQ(userList(), (std::vector<std::string>{"GM", "Alice", "Bob", "Carol"}));
}

TEST_F(ServerRemoval, AClientGameMastersRequestIsCarriedOut) {
    station.pickGameMaster(1);
    timer.advance(kSendPause);
    timeline.events.clear();
    // The request arrives as an ordinary chat line of row 1. It gives no reason, so the notice has
    // no bracketed part.
    say(*alice, "Alice : /kick Carol");
    EXPECT_TRUE(wrote("9 <- " + message("[tablelink] ゲームマスターによりこの卓から外されました")));
    EXPECT_TRUE(wrote("9 closed"));
}

TEST(RemovalRequest, NamesAreReadAsTheLongestRowNameThatFits) {
    const std::vector<std::string> rows = {"GM", "Bob", "Bob Smith"};
    struct Case {
        const char* text;
        bool request;
        Removal removal;
        int row;
        const char* reason;
    };
    // In "/kick Bob Smith rude" both "Bob" and "Bob Smith" fit; the longer one wins, giving row 2
    // and the reason "rude". One space after the name is the separator, so the second space of
    // "/ban Bob  twice" stays in the reason. "Bobby" is no row name, and "Bob" does not fit
    // because no space follows it: still a request, but with row -1.
    const Case cases[] = {
        {"/kick Bob", true, Removal::Kick, 1, ""},
        {"/kick Bob Smith rude", true, Removal::Kick, 2, "rude"},
        {"/ban Bob  twice", true, Removal::Ban, 1, " twice"},
        {"/kick Bobby", true, Removal::Kick, -1, ""},
        {"/kickBob", false, Removal::Kick, -1, ""},
        {"hello /kick Bob", false, Removal::Kick, -1, ""},
    };
    for (const Case& c : cases) {
        const auto request = removalRequestOf(c.text, rows);
        // Stops at a mismatch, so the optional is read below only when it holds a value. For texts
        // that are no request the remaining columns are not compared.
        ASSERT_EQ(request.has_value(), c.request) << c.text;
        if (!request)
            continue;
        EXPECT_EQ(request->removal, c.removal) << c.text;
        EXPECT_EQ(request->row, c.row) << c.text;
        EXPECT_EQ(request->reason, c.reason) << c.text;
    }
}

} // namespace
} // namespace tablelink
