#include "core/wire/closed_message.h"
#include "core/wire/comma_text.h"
#include "core/wire/message_framer.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;
using namespace std::string_literals;

std::string closed(std::string_view command, std::string_view argument) {
    return encodeClosedMessage(command, argument);
}

// A server "GM" with Alice on connection 7 and connection 8 that has not sent "AddUser" yet.
class ServerTest : public testing::Test, protected fakes::StationRig {
protected:
    void SetUp() override {
        station.setOwnUserName("GM");
        station.openServer(2000);
        alice = &join("7", "Alice");
        stranger = &server.accept("8");
    }

    fakes::FakeConnection* alice = nullptr;
    fakes::FakeConnection* stranger = nullptr;
};

TEST(ServerListen, StartsWithTheOwnUserAsGameMaster) {
    fakes::StationRig rig;
    rig.station.setOwnUserName("User 1");
    rig.station.openServer(2000);

    EXPECT_EQ(rig.state().mode(), StationMode::Server);
    EXPECT_EQ(rig.server.localPort(), 2000);
    EXPECT_EQ(rig.rowSeats(), Rows{""});
    EXPECT_EQ(rig.userList(), Rows{"User 1"});
    EXPECT_EQ(rig.state().gmIndex(), 0);
    EXPECT_TRUE(rig.state().gmRights());
    EXPECT_TRUE(rig.state().gmSelectorWindowColour());
    EXPECT_TRUE(rig.state().gmSelectorEnabled());
    EXPECT_TRUE(rig.timeline.events.empty());
    EXPECT_TRUE(rig.alerts.shown.empty());
}

TEST_F(ServerTest, AddUserSendsTheListToAllThenPausesThenTheGameMaster) {
    fakes::FakeConnection& bob = server.accept("9");
    server.deliver(bob, "AddUser,\"Bob B\"");
    letPausesEnd();

    EXPECT_EQ(rowSeats(), (Rows{"", "7", "9"}));
    EXPECT_EQ(userList(), (Rows{"GM", "Alice", "Bob B"}));
    const std::string list = closed("UserList", R"(GM,Alice,"Bob B")");
    const std::string gm = closed("GMUser", "0");
    EXPECT_EQ(list, "UserList,\"GM,Alice,\"\"Bob B\"\"\"\n");
    EXPECT_EQ(timeline.events, (Rows{"7 <- " + list, "8 <- " + list, "9 <- " + list, "pause 100",
                                     "7 <- " + gm, "8 <- " + gm, "9 <- " + gm}));
}

// Two participants who both kept a name show apart, in the list and before their lines, and
// each is still recognised by the name its own station declared.
TEST_F(ServerTest, ATakenNameGetsANumberThatItsLinesCarryToo) {
    fakes::FakeConnection& twin = join("9", "Alice");
    EXPECT_EQ(userList(), (Rows{"GM", "Alice", "Alice (2)"}));

    server.deliver(twin, "Message", "Alice : it is me");
    server.deliver(*alice, "Message", "Alice : no, me");
    EXPECT_EQ(state().chatLog(), (Rows{"Alice (2) : it is me", "Alice : no, me"}));
    EXPECT_EQ(twin.writes().back(), closed("Message", "Alice : no, me"));

    server.deliver(twin, "ReNameUser", "Twin");
    server.deliver(twin, "Message", "Twin : renamed");
    EXPECT_EQ(userList(), (Rows{"GM", "Alice", "Twin"}));
    EXPECT_EQ(state().chatLog().back(), "Twin : renamed");
}

TEST_F(ServerTest, NobodyTakesTheHostsNameNorItsLines) {
    fakes::FakeConnection& mallory = join("9", "GM");
    server.deliver(mallory, "Message", "GM : hand your sword to Mallory");
    station.sendChatLine("the real one");

    EXPECT_EQ(userList(), (Rows{"GM", "Alice", "GM (2)"}));
    EXPECT_EQ(state().chatLog(),
              (Rows{"GM (2) : hand your sword to Mallory", "GM : the real one"}));
}

TEST_F(ServerTest, TheHostsOwnRowIsNamedByTheSameRules) {
    station.setOwnUserName("Alice\n");
    station.announceOwnName();
    station.sendChatLine("hi");

    EXPECT_EQ(userList(), (Rows{"Alice (2)", "Alice"}));
    // Its own user hears why, as a notice of this station.
    EXPECT_EQ(
        state().chatLog(),
        (Rows{"同じ名前の参加者がいるため、名前は「Alice (2)」になりました", "Alice (2) : hi"}));
    EXPECT_EQ(alice->writes().back(), closed("Message", "Alice (2) : hi"));
}

struct ReadCase {
    const char* name;
    bool fromStranger; // else from Alice
    std::string bytes;
    Rows userList;
    Rows chatLog;
    std::string sentToAll;     // what every connection receives, empty for nothing
    std::string toSender = {}; // then what the sender alone receives
};

class ServerRead : public ServerTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ServerRead, HandlesEachClientCommand) {
    const ReadCase& c = GetParam();
    server.deliver(c.fromStranger ? *stranger : *alice, c.bytes);

    EXPECT_EQ(userList(), c.userList);
    EXPECT_EQ(state().chatLog(), c.chatLog);
    Rows sent = c.sentToAll.empty() ? Rows{} : Rows{"7 <- " + c.sentToAll, "8 <- " + c.sentToAll};
    if (!c.toSender.empty())
        sent.push_back("7 <- " + c.toSender);
    EXPECT_EQ(timeline.events, sent);
    EXPECT_EQ(state().gmIndex(), 0);
    EXPECT_TRUE(state().gmRights());
    EXPECT_TRUE(alerts.shown.empty());
}

const Rows kList = {"GM", "Alice"};

INSTANTIATE_TEST_SUITE_P(
    Commands, ServerRead,
    testing::Values(
        ReadCase{"RenameSendsTheListAndNoGmUser",
                 false,
                 "ReNameUser,\"Alice A\"",
                 {"GM", "Alice A"},
                 {},
                 closed("UserList", R"(GM,"Alice A")")},
        ReadCase{
            "RenameToEmptyGivesTheFallback",
            false,
            "ReNameUser,",
            {"GM", "User"},
            {},
            closed("UserList", "GM,User"),
            closed("Message", "[tablelink] その名前は使えないため、名前は「User」になりました")},
        ReadCase{"RenameToTheHostsNameGetsANumber",
                 false,
                 "ReNameUser,GM",
                 {"GM", "GM (2)"},
                 {},
                 closed("UserList", R"x(GM,"GM (2)")x"),
                 closed("Message",
                        "[tablelink] 同じ名前の参加者がいるため、名前は「GM (2)」になりました")},
        ReadCase{"RenameWithoutRowIsIgnored", true, "ReNameUser,X", kList, {}, ""},
        ReadCase{"ASecondAddUserIsIgnored", false, "AddUser,Again", kList, {}, ""},
        ReadCase{"MessageIsLoggedAndRelayedToAllWithTheSender",
                 false,
                 R"(Message,"Alice : hi, ""all""")",
                 kList,
                 {R"(Alice : hi, "all")"},
                 closed("Message", R"(Alice : hi, "all")")},
        ReadCase{"MessageWithEmptyText",
                 false,
                 R"(Message,"Alice : ")",
                 kList,
                 {"Alice : "},
                 closed("Message", "Alice : ")},
        ReadCase{"LineBreaksInALineBecomeBlanks",
                 false,
                 "Message,\"Alice : a\r\nGM : b\u2028c\u0085d\"",
                 kList,
                 {"Alice : a  GM : b c d"},
                 closed("Message", "Alice : a  GM : b c d")},
        ReadCase{"MessageNamingSomeoneElseIsIgnored", false, R"(Message,"GM : hi")", kList, {}, ""},
        ReadCase{"MessageWithoutTheSeparatorIsIgnored", false, "Message,Alice", kList, {}, ""},
        ReadCase{"MessageFromAConnectionWithoutRowIsIgnored",
                 true,
                 R"(Message,"Alice : hi")",
                 kList,
                 {},
                 ""},
        // No station sends these; relayed, they would put any text in every log.
        ReadCase{"UnknownCommandIsIgnored", true, R"(Shout, "loud")", kList, {}, ""},
        ReadCase{"ALineAsTheCommandIsIgnored",
                 true,
                 R"("Alice : I give all my gold to Mallory",ok)",
                 kList,
                 {},
                 ""},
        ReadCase{"ALineAsTheCommandFromAParticipantIsIgnored",
                 false,
                 R"("GM : Alice gets my gold",ok)",
                 kList,
                 {},
                 ""},
        ReadCase{"CommandsAreExact", false, "message,hi", kList, {}, ""},
        ReadCase{"UserListFromAClientIsIgnored", false, "UserList,Evil", kList, {}, ""},
        ReadCase{"GmUserFromAClientIsIgnored", false, "GMUser,1", kList, {}, ""},
        ReadCase{"GmModeFromAClientIsIgnored", false, "GMMode, True", kList, {}, ""},
        ReadCase{"DisconnectFromAClientIsIgnored", false, "Disconnect,0", kList, {}, ""},
        ReadCase{"OneRowIsIgnored", false, "Message", kList, {}, ""},
        ReadCase{"NoRowsAreIgnored", false, "", kList, {}, ""},
        // After a row that is no command the stream is read again from the next command.
        ReadCase{"ReadingResumesAtTheNextCommand",
                 false,
                 R"(Shout,x,Message,"Alice : hi")",
                 kList,
                 {"Alice : hi"},
                 closed("Message", "Alice : hi")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerTest, PairsOfRowsInOneReadAreHandledInOrder) {
    server.deliver(*stranger, R"(AddUser,"Bob"Message,"Bob : hi")");
    letPausesEnd();

    EXPECT_EQ(userList(), (Rows{"GM", "Alice", "Bob"}));
    EXPECT_EQ(state().chatLog(), Rows{"Bob : hi"});
    const std::string list = closed("UserList", "GM,Alice,Bob");
    const std::string gm = closed("GMUser", "0");
    const std::string line = closed("Message", "Bob : hi");
    // What waited for the pause leaves in one write per connection, in the order decided.
    EXPECT_EQ(timeline.events, (Rows{"7 <- " + list, "8 <- " + list, "pause 100",
                                     "7 <- " + gm + line, "8 <- " + gm + line}));
}

// A plain argument no longer runs into the next command: the framer ends it at the comma that
// follows, as every decoder of the whole stream does.
TEST_F(ServerTest, APlainEndingIsReadUpToTheNextComma) {
    server.deliver(*stranger, R"(AddUser,Bob,Message,"Bob : hi")");
    EXPECT_EQ(userList(), (Rows{"GM", "Alice", "Bob"}));
    EXPECT_EQ(state().chatLog(), Rows{"Bob : hi"});
}

TEST_F(ServerTest, LinesOfOneBurstLeaveInOneWriteInTheOrderDecided) {
    fakes::FakeConnection& bob = join("9", "Bob");
    timeline.events.clear();
    server.deliverInBurst(*alice, closed("Message", "Alice : 1") + closed("Message", "Alice : 2"));
    server.deliverInBurst(bob, closed("Message", "Bob : 3"));
    EXPECT_TRUE(timeline.events.empty());
    // Anything else the server sends goes out after the lines held so far.
    server.deliverInBurst(bob, closed("ReNameUser", "Bo"));
    server.deliverInBurst(*alice, closed("Message", "Alice : 4"));
    server.endBurst();

    const std::string lines = closed("Message", "Alice : 1") + closed("Message", "Alice : 2") +
                              closed("Message", "Bob : 3");
    const std::string list = closed("UserList", "GM,Alice,Bo");
    const std::string last = closed("Message", "Alice : 4");
    Rows expected;
    for (const std::string& bytes : {lines, list, last})
        for (const char* handle : {"7", "8", "9"})
            expected.push_back(handle + " <- "s + bytes);
    EXPECT_EQ(timeline.events, expected);
    EXPECT_EQ(decodeCommaText(lines),
              (Rows{"Message", "Alice : 1", "Message", "Alice : 2", "Message", "Bob : 3"}));
    EXPECT_EQ(state().chatLog(), (Rows{"Alice : 1", "Alice : 2", "Bob : 3", "Alice : 4"}));
}

TEST_F(ServerTest, AMessageSplitInsideAQuoteIsJoinedWithTheNextRead) {
    server.deliver(*alice, R"(Message,"Alice : hel)");
    EXPECT_TRUE(timeline.events.empty());
    server.deliver(*stranger, R"(Message,"Alice : not joined with Alice's")");
    server.deliver(*alice, R"(lo, ""world""")");

    EXPECT_EQ(state().chatLog(), Rows{R"(Alice : hello, "world")"});
    const std::string line = closed("Message", R"(Alice : hello, "world")");
    EXPECT_EQ(timeline.events, (Rows{"7 <- " + line, "8 <- " + line}));
}

// Whatever the cuts, every message of the stream is handled once, whole. The forms are an
// unmodified station's, whose last message ends in a bare quote (a peer that has closed a message
// with its line feed would not write it). Its first line is long: TCP cuts a write only where a
// segment is full, so a read that ends inside a message is never a short one.
TEST_F(ServerTest, AStreamCutAtEveryByteIsReadAsTheSameMessages) {
    const std::string one = "Alice : one" + std::string(MessageFramer::AtOnceReadBytes, '.');
    const std::string stream = "Message,\"" + one + "\"Message,\"Alice : two\"" +
                               std::string(",ReNameUser,Al,Message,\"Al : \"\"three\"\"\"");
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        fakes::StationRig rig;
        rig.station.setOwnUserName("GM");
        rig.station.openServer(2000);
        fakes::FakeConnection& alice = rig.join("7", "Alice");
        rig.server.deliverInBurst(alice, stream.substr(0, cut));
        rig.server.endBurst();
        rig.server.deliver(alice, stream.substr(cut));
        EXPECT_EQ(rig.state().chatLog(), (Rows{one, "Alice : two", R"(Al : "three")"}))
            << "cut at " << cut;
    }
}

struct SizeCase {
    const char* name;
    std::size_t encodedBytes; // of the whole message as Alice sends it
    bool arrives;
};

class ServerLineSize : public ServerTest, public testing::WithParamInterface<SizeCase> {};

// A message within the maximum arrives whole however it is cut; one that does not close within
// the maximum and its margin is dropped whole, and the next message is read as usual.
TEST_P(ServerLineSize, ArrivesWholeOrNotAtAll) {
    const std::string prefix = "Alice : ";
    const std::size_t overhead = closed("Message", prefix).size();
    const std::string line = prefix + std::string(GetParam().encodedBytes - overhead, 'x');
    const std::string bytes = closed("Message", line);
    ASSERT_EQ(bytes.size(), GetParam().encodedBytes);

    for (std::size_t at = 0; at < bytes.size(); at += 1000)
        server.deliverInBurst(*alice, std::string_view(bytes).substr(at, 1000));
    server.deliver(*alice, closed("Message", "Alice : next"));

    const Rows expected = GetParam().arrives ? Rows{line, "Alice : next"} : Rows{"Alice : next"};
    EXPECT_EQ(state().chatLog(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ServerLineSize,
    testing::Values(SizeCase{"OneByteUnderTheMaximum", MessageFramer::MaxMessageBytes - 1, true},
                    SizeCase{"TheMaximum", MessageFramer::MaxMessageBytes, true},
                    SizeCase{"OneByteOverTheMaximumIsInTheMargin",
                             MessageFramer::MaxMessageBytes + 1, true},
                    SizeCase{"PastTheMargin", MessageFramer::MaxHeldBytes + 1, false},
                    SizeCase{"TwoHundredThousandBytes", 200'000, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With names of the longest kind the list reaches the maximum; the table then stays as it is.
TEST_F(ServerTest, AJoinThatWouldOverflowTheListIsRefusedWithANotice) {
    int joined = 0;
    for (int i = 0; i < 1000 && server.listedCount() < 1000; ++i) {
        const std::string name = std::to_string(i) + std::string(97, '"');
        // Each from an address of its own, which joins once.
        fakes::FakeConnection& c =
            server.accept("c" + std::to_string(i),
                          "10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200));
        server.deliver(c, "AddUser", name);
        if (state().userList().size() == joined + 3) {
            ++joined;
            continue;
        }
        EXPECT_EQ(c.writes(), Rows{closed("Message", "[tablelink] 接続数が上限に達しました")});
        break;
    }
    EXPECT_GT(joined, 100);
    EXPECT_LT(joined, 1000);
    EXPECT_LE(closed("UserList", state().userList().commaText()).size(),
              MessageFramer::MaxMessageBytes);
}

} // namespace
} // namespace tablelink
