/*
 * Feeds raw client bytes to a serving station and checks the user list, the chat log and what is
 * written back. A read is decoded into rows that are handled as pairs of command and argument.
 * Whether a pair is accepted depends on the connection it came from: its row, and for chat also
 * the name in front of the text. Accepted changes go to all connections, including one that has
 * not joined. The later tests cover how reads are split, merged and held.
 */
#include "core/comma_text.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;
using namespace std::string_literals;

// A server "GM" with Alice on connection 7 and connection 8 that has not sent "AddUser" yet.
class ServerTest : public testing::Test, protected fakes::StationRig {
protected:
    // The stranger is accepted but never named, so cases can send from a connection without a row.
    // It still appears among the receivers as connection 8.
    void SetUp() override {
        station.setOwnUserName("GM");
        station.openServer(2000);
        alice = &join("7", "Alice");
        stranger = &server.accept("8");
    }

    fakes::FakeConnection* alice = nullptr;
    fakes::FakeConnection* stranger = nullptr;
};

// Uses a rig of its own, since the fixture would already have joined Alice. Row 0 has an empty
// handle because the server's user has no connection, and opening alone sends nothing.
TEST(ServerListen, StartsWithTheOwnUserAsGameMaster) {
    fakes::StationRig rig;
    rig.station.setOwnUserName("User 1");
    rig.station.openServer(2000);

    EXPECT_EQ(rig.state().mode(), StationMode::Server);
    EXPECT_EQ(rig.server.localPort(), 2000);
    EXPECT_EQ(rig.state().socketList(), Rows{""});
    EXPECT_EQ(rig.userList(), Rows{"User 1"});
    EXPECT_EQ(rig.state().gmIndex(), 0);
    EXPECT_TRUE(rig.state().gmRights());
    EXPECT_TRUE(rig.state().gmSelectorWindowColour());
    EXPECT_TRUE(rig.state().gmSelectorEnabled());
    EXPECT_TRUE(rig.timeline.events.empty());
    EXPECT_TRUE(rig.notices.shown.empty());
}

TEST_F(ServerTest, AddUserSendsTheListToAllThenPausesThenTheGameMaster) {
    fakes::FakeConnection& bob = server.accept("9");
    server.deliver(bob, "AddUser,\"Bob B\"");

    EXPECT_EQ(state().socketList(), (Rows{"", "7", "9"}));
    EXPECT_EQ(userList(), (Rows{"GM", "Alice", "Bob B"}));
    // The list is comma text inside comma text: "Bob B" is quoted for its space, and those quotes
    // are doubled when the whole list becomes one argument.
    const std::string list = R"(UserList,"GM,Alice,""Bob B""")";
    EXPECT_EQ(timeline.events, (Rows{"7 <- " + list, "8 <- " + list, "9 <- " + list, "pause 100",
                                     "7 <- GMUser,0", "8 <- GMUser,0", "9 <- GMUser,0"}));
}

// The rename comes from connection 9 and changes its row 2. A search by name would have found the
// other Alice in row 1 first.
TEST_F(ServerTest, TwoClientsMayShareANameAndStayApartByHandle) {
    fakes::FakeConnection& twin = join("9", "Alice");
    server.deliver(twin, "ReNameUser,Twin");
    EXPECT_EQ(userList(), (Rows{"GM", "Alice", "Twin"}));
}

// One read and its full effect. The name and log columns hold the whole expected state, so an
// ignored command is one that leaves both as they were and sends nothing.
struct ReadCase {
    const char* name;
    bool fromStranger; // else from Alice
    std::string bytes;
    Rows userList;
    Rows chatLog;
    std::string sentToAll; // what every connection receives, empty for nothing
};

class ServerRead : public ServerTest, public testing::WithParamInterface<ReadCase> {};

// Each case also checks that the bytes of a client leave the game master and the rights alone and
// show no notice.
TEST_P(ServerRead, HandlesEachClientCommand) {
    const ReadCase& c = GetParam();
    server.deliver(c.fromStranger ? *stranger : *alice, c.bytes);

    EXPECT_EQ(userList(), c.userList);
    EXPECT_EQ(state().chatLog(), c.chatLog);
    const Rows sent =
        c.sentToAll.empty() ? Rows{} : Rows{"7 <- " + c.sentToAll, "8 <- " + c.sentToAll};
    EXPECT_EQ(timeline.events, sent);
    EXPECT_EQ(state().gmIndex(), 0);
    EXPECT_TRUE(state().gmRights());
    EXPECT_TRUE(notices.shown.empty());
}

// The list as set up; a case that expects it says that no row was changed.
const Rows kList = {"GM", "Alice"};

// Chat must begin with the sender's own row name and " : ", so Alice cannot speak as "GM". A
// command the server does not know is logged and relayed even from a connection without a row; it
// is encoded anew, so Shout, "loud" leaves as Shout,loud. Commands that belong to the server are
// dropped. Rows must come in pairs: Message,"Alice : a"Shout gives three, and the good first pair
// is dropped with the rest. AddUser,BobMessage,"Bob : hi" also gives three, because the unquoted
// Bob runs on into the next word.
INSTANTIATE_TEST_SUITE_P(
    Commands, ServerRead,
    testing::Values(
        ReadCase{"RenameSendsTheListAndNoGmUser",
                 false,
                 "ReNameUser,\"Alice A\"",
                 {"GM", "Alice A"},
                 {},
                 R"(UserList,"GM,""Alice A""")"},
        ReadCase{"RenameToEmpty", false, "ReNameUser,", {"GM", ""}, {}, R"(UserList,"GM,")"},
        ReadCase{"RenameWithoutRowIsIgnored", true, "ReNameUser,X", kList, {}, ""},
        ReadCase{"ASecondAddUserIsIgnored", false, "AddUser,Again", kList, {}, ""},
        ReadCase{"MessageIsLoggedAndRelayedToAllWithTheSender",
                 false,
                 R"(Message,"Alice : hi, ""all""")",
                 kList,
                 {R"(Alice : hi, "all")"},
                 R"(Message,"Alice : hi, ""all""")"},
        ReadCase{"MessageWithEmptyText",
                 false,
                 R"(Message,"Alice : ")",
                 kList,
                 {"Alice : "},
                 R"(Message,"Alice : ")"},
        ReadCase{"MessageNamingSomeoneElseIsIgnored", false, R"(Message,"GM : hi")", kList, {}, ""},
        ReadCase{"MessageWithoutTheSeparatorIsIgnored", false, "Message,Alice", kList, {}, ""},
        ReadCase{"MessageFromAConnectionWithoutRowIsIgnored",
                 true,
                 R"(Message,"Alice : hi")",
                 kList,
                 {},
                 ""},
        ReadCase{"UnknownCommandIsLoggedAndRelayedReencoded",
                 true,
                 R"(Shout, "loud")",
                 kList,
                 {"Shout, loud"},
                 "Shout,loud"},
        ReadCase{"CommandsAreExact", false, "message,hi", kList, {"message, hi"}, "message,hi"},
        ReadCase{"UserListFromAClientIsIgnored", false, "UserList,Evil", kList, {}, ""},
        ReadCase{"GmUserFromAClientIsIgnored", false, "GMUser,1", kList, {}, ""},
        ReadCase{"GmModeFromAClientIsIgnored", false, "GMMode, True", kList, {}, ""},
        ReadCase{"DisconnectFromAClientIsIgnored", false, "Disconnect,0", kList, {}, ""},
        ReadCase{"OneRowIsIgnored", false, "Message", kList, {}, ""},
        ReadCase{"NoRowsAreIgnored", false, "", kList, {}, ""},
        ReadCase{"OddRowsAreIgnoredWhole", false, R"(Message,"Alice : a"Shout)", kList, {}, ""},
        // The first message ends in a plain row, so the second command runs into it.
        ReadCase{"CoalescedAddUserAndMessageAreIgnored",
                 true,
                 R"(AddUser,BobMessage,"Bob : hi")",
                 kList,
                 {},
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerTest, PairsOfRowsInOneReadAreHandledInOrder) {
    // The closing quote after Bob ends the row, so the next command can follow without a separator
    // and four rows come out. The order matters: the first pair creates the row that the second
    // needs for its chat line to be accepted.
    server.deliver(*stranger, R"(AddUser,"Bob"Message,"Bob : hi")");

    EXPECT_EQ(userList(), (Rows{"GM", "Alice", "Bob"}));
    EXPECT_EQ(state().chatLog(), Rows{"Bob : hi"});
    const std::string list = R"(UserList,"GM,Alice,Bob")";
    const std::string line = R"(Message,"Bob : hi")";
    EXPECT_EQ(timeline.events, (Rows{"7 <- " + list, "8 <- " + list, "pause 100", "7 <- GMUser,0",
                                     "8 <- GMUser,0", "7 <- " + line, "8 <- " + line}));
}

TEST_F(ServerTest, LinesOfOneBurstLeaveInOneWriteInTheOrderDecided) {
    fakes::FakeConnection& bob = join("9", "Bob");
    timeline.events.clear();
    server.deliverInBurst(*alice, R"(Message,"Alice : 1"Message,"Alice : 2")");
    server.deliverInBurst(bob, R"(Message,"Bob : 3")");
    // Lines of a burst are held until it ends or something else has to be sent.
    EXPECT_TRUE(timeline.events.empty());
    // Anything else the server sends goes out after the lines held so far.
    server.deliverInBurst(bob, "ReNameUser,Bo");
    server.deliverInBurst(*alice, R"(Message,"Alice : 4")");
    server.endBurst();

    // Three writes per connection are expected: the first three lines joined, then the list caused
    // by the rename, then the line that came after it. Joining the fourth line to the others would
    // move it ahead of the rename.
    const std::string lines = R"(Message,"Alice : 1"Message,"Alice : 2"Message,"Bob : 3")";
    const std::string list = R"(UserList,"GM,Alice,Bo")";
    const std::string last = R"(Message,"Alice : 4")";
    Rows expected;
    for (const std::string& bytes : {lines, list, last})
        for (const char* handle : {"7", "8", "9"})
            expected.push_back(handle + " <- "s + bytes);
    EXPECT_EQ(timeline.events, expected);
    // Joined lines still decode into pairs, because each text contains spaces and is therefore
    // quoted, and the closing quote marks where the next command begins.
    EXPECT_EQ(decodeCommaText(lines),
              (Rows{"Message", "Alice : 1", "Message", "Alice : 2", "Message", "Bob : 3"}));
    EXPECT_EQ(state().chatLog(), (Rows{"Alice : 1", "Alice : 2", "Bob : 3", "Alice : 4"}));
}

TEST_F(ServerTest, AMessageSplitInsideAQuoteIsJoinedWithTheNextRead) {
    server.deliver(*alice, R"(Message,"Alice : hel)");
    EXPECT_TRUE(timeline.events.empty());
    // The unfinished text is held per connection. This read is complete in itself, and it is
    // ignored because connection 8 has no row; Alice's half must stay untouched by it.
    server.deliver(*stranger, R"(Message,"Alice : not joined with Alice's")");
    server.deliver(*alice, R"(lo, ""world""")");

    EXPECT_EQ(state().chatLog(), Rows{R"(Alice : hello, "world")"});
    const std::string line = R"(Message,"Alice : hello, ""world""")";
    EXPECT_EQ(timeline.events, (Rows{"7 <- " + line, "8 <- " + line}));
}

TEST_F(ServerTest, AnOpenQuoteIsHeldUpTo64KiBThenDecodedAsItStands) {
    const std::string prefix = R"(Message,"Alice : )";
    // Exactly 65,536 bytes: 17 of prefix and 65,519 of x. This is the largest text that is still
    // held, so nothing is logged until the closing quote arrives.
    const std::string held = prefix + std::string(64 * 1024 - prefix.size(), 'x');
    server.deliver(*alice, held);
    EXPECT_TRUE(state().chatLog().empty());
    server.deliver(*alice, "\"");
    ASSERT_EQ(state().chatLog().size(), 1u);
    // Skips the 9 characters of the command, the comma and the opening quote; what remains is the
    // logged line.
    EXPECT_EQ(state().chatLog()[0], held.substr(9));

    // Past 64 KiB nothing is held: the open row runs to the end of the text, less its last byte.
    server.deliver(*alice, held + "yz");
    ASSERT_EQ(state().chatLog().size(), 2u);
    EXPECT_EQ(state().chatLog()[1], held.substr(9) + "y");
}

} // namespace
} // namespace tablelink
