/*
 * Plays the server towards a station in client mode: a test delivers bytes or calls a station
 * action, then compares the state, the alerts and the bytes written back. The fixture connects,
 * takes a user list and a game master index and logs one line, so a test starts from a known table
 * and later changes stand out. Tables of cases cover single reads and the announcement on
 * connecting, while separate tests cover cut streams, leaving, failure and sending. Tests that
 * need an unconnected station build their own rig.
 */
#include "core/wire/closed_message.h"
#include "core/wire/tablelink_message.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;

// Literal texts in the cases pin the wire format; this helper serves where only the content
// matters.
std::string closed(std::string_view command, std::string_view argument) {
    return encodeClosedMessage(command, argument);
}

// Alice, connected, with the list GM, Alice, Bob, Carol and Bob as game master.
class ClientTest : public testing::Test, protected fakes::StationRig {
protected:
    void SetUp() override {
        // The name must be set before the connection comes up, because connecting sends it at once
        // in "AddUser".
        station.setOwnUserName("Alice");
        station.openClient("127.0.0.1", 2000);
        client.raiseConnect();
        client.deliver(R"(UserList,"GM,Alice,Bob,Carol")");
        // Rows count from 0, so 2 is Bob. The list has to come first: an index past its end is
        // taken as -1.
        client.deliver("GMUser,2");
        state().appendChatLine("earlier");
        // Tests compare the whole timeline, so the traffic of the set-up must go. The client's
        // writes are not cleared and still begin with "AddUser".
        timeline.events.clear();
    }
};

// Holds the complete outcome of one read, so a case that should change nothing repeats the
// fixture's values: kList, 2 and false.
struct ReadCase {
    const char* name;
    std::string prelude; // delivered first, when not empty
    std::string bytes;
    Rows userList;
    int gmIndex;
    bool gmRights;
    Rows logged; // chat lines after "earlier"
    Rows errors; // as the error report shows them
};

// Must match the list delivered in SetUp, or the cases that expect no change fail.
const Rows kList = {"GM", "Alice", "Bob", "Carol"};

class ClientRead : public ClientTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ClientRead, AppliesWhatTheServerSent) {
    const ReadCase& c = GetParam();
    if (!c.prelude.empty())
        client.deliver(c.prelude);
    client.deliver(c.bytes);

    EXPECT_EQ(userList(), c.userList);
    EXPECT_EQ(state().gmIndex(), c.gmIndex);
    EXPECT_EQ(state().gmRights(), c.gmRights);
    // The whole log is compared, so a lost, doubled or reordered line fails as well as a wrong
    // one.
    Rows log = {"earlier"};
    log.insert(log.end(), c.logged.begin(), c.logged.end());
    EXPECT_EQ(state().chatLog(), log);
    EXPECT_EQ(alerts.errors, c.errors);
    // Nothing is answered; a server that writes the closed form is told this is a tablelink
    // station (tablelink_hello_test.cpp).
    Rows answered = client.writes();
    std::erase_if(answered, [](const std::string& w) { return w.starts_with("Tablelink,"); });
    // The one write left comes from connecting in SetUp; an answer to the delivered bytes would be
    // a second row.
    EXPECT_EQ(answered, Rows{closed("AddUser", "Alice")});
    EXPECT_EQ(state().mode(), StationMode::Client);
}

// The fixture has rows 0 to 3 and index 2. "GMUser,3" is therefore the last valid row and 4 the
// first that gives -1, while text that is no integer, or is too large for one, reports an error
// and keeps 2. Only the exact "True" grants rights; "true" and "TRUE" take them away. Removing row
// 1 shifts Bob from 2 to 1, removing row 3 leaves him at 2, and removing row 2 itself moves the
// index to 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ClientRead,
    testing::Values(
        ReadCase{"GmUserSetsTheIndex", "", "GMUser,3", kList, 3, false, {}, {}},
        ReadCase{"GmUserServer", "", "GMUser,0", kList, 0, false, {}, {}},
        ReadCase{"GmUserPastTheEndIsNone", "", "GMUser,4", kList, -1, false, {}, {}},
        ReadCase{"GmUserBelowMinusOneIsNone", "", "GMUser,-2", kList, -1, false, {}, {}},
        ReadCase{"GmUserMinusOneClears", "", "GMUser,-1", kList, -1, false, {}, {}},
        ReadCase{"GmUserNotAnInteger",
                 "",
                 "GMUser,x",
                 kList,
                 2,
                 false,
                 {},
                 {"'x' は整数ではありません."}},
        ReadCase{"GmUserHuge",
                 "",
                 "GMUser,9999999999",
                 kList,
                 2,
                 false,
                 {},
                 {"'9999999999' は整数ではありません."}},
        ReadCase{"GmUserEmpty", "", "GMUser,", kList, 2, false, {}, {"'' は整数ではありません."}},
        ReadCase{"GmModeTrueEncoded", "", "GMMode,True", kList, 2, true, {}, {}},
        ReadCase{"GmModeTrueRaw", "", "GMMode, True", kList, 2, true, {}, {}},
        ReadCase{"GmModeLowerCaseIsFalse", "GMMode,True", "GMMode,true", kList, 2, false, {}, {}},
        ReadCase{"GmModeCapitalsIsFalse", "GMMode,True", "GMMode,TRUE", kList, 2, false, {}, {}},
        ReadCase{"GmModeFalseRaw", "GMMode,True", "GMMode, False", kList, 2, false, {}, {}},
        ReadCase{"DisconnectOfTheGameMasterMakesTheServerUserIt",
                 "GMMode,True",
                 "Disconnect,2",
                 {"GM", "Alice", "Carol"},
                 0,
                 true,
                 {},
                 {}},
        ReadCase{"DisconnectAfterTheGameMasterKeepsTheIndex",
                 "",
                 "Disconnect,3",
                 {"GM", "Alice", "Bob"},
                 2,
                 false,
                 {},
                 {}},
        ReadCase{"DisconnectBeforeTheGameMasterLowersTheIndex",
                 "",
                 "Disconnect,1",
                 {"GM", "Bob", "Carol"},
                 1,
                 false,
                 {},
                 {}},
        ReadCase{"DisconnectOfAMissingRow",
                 "",
                 "Disconnect,4",
                 kList,
                 2,
                 false,
                 {},
                 {"リストのインデックスが範囲を超えています (4)"}},
        ReadCase{"DisconnectBelowZero",
                 "",
                 "Disconnect,-1",
                 kList,
                 2,
                 false,
                 {},
                 {"リストのインデックスが範囲を超えています (-1)"}},
        ReadCase{"DisconnectNotAnInteger",
                 "",
                 "Disconnect,x",
                 kList,
                 2,
                 false,
                 {},
                 {"'x' は整数ではありません."}},
        // A message without its argument waits for the rest, which may still come.
        ReadCase{"OneRowWaitsForItsArgument", "", "GMUser", kList, 2, false, {}, {}},
        ReadCase{"EmptyReadIsNothing", "", "", kList, 2, false, {}, {}},
        ReadCase{"BlankReadIsNothing", "", " \r\n", kList, 2, false, {}, {}},
        ReadCase{"MessageIsLoggedUnchanged",
                 "",
                 R"(Message,"Bob : a, ""b""")",
                 kList,
                 2,
                 false,
                 {R"(Bob : a, "b")"},
                 {}},
        ReadCase{"UnknownCommandIsLogged", "", "Shout,hey", kList, 2, false, {"Shout, hey"}, {}},
        ReadCase{
            "LowerCaseCommandIsLogged", "", "message,hi", kList, 2, false, {"message, hi"}, {}},
        ReadCase{"UserListReplacesAndKeepsAnIndexStillNamingARow",
                 "",
                 R"(UserList,"A,B,C")",
                 {"A", "B", "C"},
                 2,
                 false,
                 {},
                 {}},
        ReadCase{"ShorterUserListDropsTheIndex",
                 "",
                 R"(UserList,"GM,Alice")",
                 {"GM", "Alice"},
                 -1,
                 false,
                 {},
                 {}},
        ReadCase{"UserListOfOneEmptyName", "", R"(UserList,"""""")", {""}, -1, false, {}, {}},
        ReadCase{"PairsAreHandledInOrder",
                 "",
                 R"(UserList,"""User 1"",Guest"GMUser,0)",
                 {"User 1", "Guest"},
                 0,
                 false,
                 {},
                 {}},
        ReadCase{"EveryMessageOfACoalescedReadIsHandled",
                 "",
                 closed("GMUser", "0") + closed("Message", "Bob : a") + closed("GMMode", "True") +
                     closed("Message", "Bob : b"),
                 kList,
                 0,
                 true,
                 {"Bob : a", "Bob : b"},
                 {}},
        ReadCase{"AFailingPairDoesNotStopTheNext",
                 "",
                 R"(GMUser,"x"Message,"Bob : hi")",
                 kList,
                 2,
                 false,
                 {"Bob : hi"},
                 {"'x' は整数ではありません."}},
        ReadCase{"ATrailingRowWaitsForItsArgument",
                 "",
                 R"(Message,"Bob : hi"Shout)",
                 kList,
                 2,
                 false,
                 {"Bob : hi"},
                 {}},
        // An old server's plain "True" runs into the next command, as every decoder reads it.
        // The raw game master text is fixed: a late read finds the next message right behind it.
        ReadCase{"CoalescedGmModeTrueAndGmUserKeepsBoth",
                 "GMMode,False",
                 "GMMode, TrueGMUser,3",
                 kList,
                 3,
                 true,
                 {},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DepartedCase {
    const char* name;
    // Sent in the server's hello. "resume" is the one difference between the two cases, so it
    // decides whether the line counts as a whisper.
    std::vector<std::string> serverFeatures;
    const char* whisperTo; // empty: the line is no whisper
    friend void PrintTo(const DepartedCase& c, std::ostream* os) { *os << c.name; }
};

class ClientDeparted : public ClientTest, public testing::WithParamInterface<DepartedCase> {};

// A server that keeps the seats of those who drop relays a line to one of them only as a
// whisper; the sender's station shows it as one, as the server's log does.
TEST_P(ClientDeparted, ALineToAParticipantAwayIsAWhisperWhereTheServerKeepsSeats) {
    client.deliver(closed("Message", "GM : hello"));
    client.deliver(encodeTablelinkMessage("hello", helloFields(GetParam().serverFeatures)));
    client.deliver(closed("Disconnect", "2"));
    // Bob must be gone before the line arrives, since the case is about a name that no longer has
    // a row; otherwise the test stops here.
    ASSERT_EQ(state().userList().rows(), (Rows{"GM", "Alice", "Carol"}));
    client.deliver(closed("Message", "Alice : @Bob see you soon"));
    EXPECT_EQ(state().chatLines().back().whisperTo, GetParam().whisperTo);
}

INSTANTIATE_TEST_SUITE_P(Servers, ClientDeparted,
                         testing::Values(DepartedCase{"KeepingSeats", {"history", "resume"}, "Bob"},
                                         DepartedCase{"KeepingNone", {"history"}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientTest, AMessageSplitInsideAQuoteIsJoinedWithTheNextRead) {
    // The quote is still open at the end of this read, so the message is held without a log line
    // or an alert until the closing quote comes.
    client.deliver(R"(Message,"Bob : hel)");
    EXPECT_EQ(state().chatLog(), Rows{"earlier"});
    EXPECT_TRUE(alerts.shown.empty());
    client.deliver(R"(lo")");
    EXPECT_EQ(state().chatLog(), (Rows{"earlier", "Bob : hello"}));
}

// What the server writes arrives as the same messages whatever the cuts, also the raw game
// master text, which ends without a closing quote and is followed by the server's pause.
TEST_F(ClientTest, AStreamCutAtEveryByteIsReadAsTheSameMessages) {
    const std::string beforePause = closed("Message", "Bob : one") + "GMMode, True";
    const std::string afterPause = closed("UserList", "GM,Alice") + closed("GMUser", "1") +
                                   closed("Message", R"(Bob : "two", three)");
    const auto deliverCut = [](fakes::StationRig& rig, const std::string& bytes, std::size_t cut) {
        rig.client.deliverAlone(bytes.substr(0, cut));
        rig.client.deliver(bytes.substr(cut));
    };
    for (std::size_t cut = 1; cut < beforePause.size() + afterPause.size(); ++cut) {
        // A fresh rig for each cut keeps held bytes and state of one round from hiding a failure
        // in the next.
        fakes::StationRig rig;
        rig.station.openClient("127.0.0.1", 2000);
        rig.client.raiseConnect();
        // The cut falls in one half and the other half is delivered whole. If the first half has
        // 32 bytes, cut 40 splits the second after 8.
        if (cut < beforePause.size()) {
            deliverCut(rig, beforePause, cut);
            rig.client.deliver(afterPause);
        } else {
            rig.client.deliver(beforePause);
            // When the cut equals the size of the first half, the first piece here is empty, which
            // covers a read of nothing right after the pause.
            deliverCut(rig, afterPause, cut - beforePause.size());
        }
        // The second line contains quotes and a comma, so some cuts fall beside a quote that
        // belongs to the text and does not end it.
        EXPECT_EQ(rig.state().chatLog(), (Rows{"Bob : one", R"(Bob : "two", three)"}))
            << "cut at " << cut;
        EXPECT_EQ(rig.userList(), (Rows{"GM", "Alice"})) << "cut at " << cut;
        // Index 1 holds only if the new list was applied before "GMUser"; on an empty list it
        // would have become -1.
        EXPECT_EQ(rig.state().gmIndex(), 1) << "cut at " << cut;
        EXPECT_TRUE(rig.state().gmRights()) << "cut at " << cut;
        EXPECT_TRUE(rig.alerts.shown.empty()) << "cut at " << cut;
    }
}

// The rest of a participant list that overflowed an old reader's hold was read as commands.
TEST_F(ClientTest, ALongListIsOneMessageAndNothingOfItActsAsACommand) {
    // The third name is quoted, so its commas and the "GMMode,True" at its end are part of the
    // name: the list has three rows however long it is.
    std::string list = R"(GM,Alice,")" + std::string(60'000, 'x') + R"(,GMMode,True")";
    client.deliver(closed("UserList", list));
    EXPECT_EQ(userList().size(), 3);
    EXPECT_FALSE(state().gmRights());
}

TEST_F(ClientTest, AHeldPartIsForgottenWhenTheConnectionEnds) {
    client.deliver(R"(Message,"Bob : hel)");
    // If the open quote outlived the connection, the next message would be read as more of Bob's
    // unfinished line.
    station.leave();
    client.raiseConnect();
    client.deliver(R"(Message,"Bob : new")");
    EXPECT_EQ(state().chatLog(), (Rows{"earlier", "Bob : new"}));
}

// The expected bytes are written out, quotes and line feed included, so a change in the encoding
// shows here.
struct ConnectCase {
    const char* name;
    const char* userName;
    const char* sent;
};

// Does not use ClientTest, whose set-up has already connected and announced a user.
class ClientConnect : public testing::TestWithParam<ConnectCase> {};

TEST_P(ClientConnect, AnnouncesTheUserOnce) {
    fakes::StationRig rig;
    rig.station.setOwnUserName(GetParam().userName);
    rig.station.openClient("127.0.0.1", 2000);
    // Opening only starts the attempt; the mode changes when the connection is up.
    EXPECT_EQ(rig.state().mode(), StationMode::None);

    rig.client.raiseConnect();

    EXPECT_EQ(rig.client.writes(), Rows{GetParam().sent});
    EXPECT_EQ(rig.state().mode(), StationMode::Client);
    // The station does not add its own name; rows come from the server's "UserList".
    EXPECT_TRUE(rig.userList().empty());
    EXPECT_EQ(rig.state().gmIndex(), -1);
    EXPECT_FALSE(rig.state().gmRights());
    // While connected the selector has the window colour although it stays disabled; the clean-up
    // turns it to the face colour.
    EXPECT_TRUE(rig.state().gmSelectorWindowColour());
    EXPECT_FALSE(rig.state().gmSelectorEnabled());
}

// An empty name is still sent as a quoted empty argument, so the message is complete; a command
// without an argument would leave the reader waiting.
INSTANTIATE_TEST_SUITE_P(Names, ClientConnect,
                         testing::Values(ConnectCase{"Plain", "Alice", "AddUser,\"Alice\"\n"},
                                         ConnectCase{"WithABlank", "User 1",
                                                     "AddUser,\"User 1\"\n"},
                                         ConnectCase{"Empty", "", "AddUser,\"\"\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Records the clean-up in the order the views hear of it.
class CleanUpRecorder : public StationObserver {
public:
    void modeChanged(StationMode mode) override {
        log.push_back(mode == StationMode::None ? "mode none" : "mode");
    }
    void userListChanged(const UserList& list) override {
        log.push_back("list " + std::to_string(list.size()));
    }
    void gmIndexChanged(int index) override { log.push_back("gm " + std::to_string(index)); }
    void gmSelectorChanged(bool windowColour, bool enabled) override {
        log.push_back(std::string("selector ") + (windowColour ? "window" : "face") +
                      (enabled ? " enabled" : " disabled"));
    }
    void gmRightsChanged(bool rights) override {
        log.push_back(rights ? "rights on" : "rights off");
    }
    // Each notice becomes one text, so a single comparison checks which notices came, how often
    // and in what order.
    std::vector<std::string> log;
};

TEST_F(ClientTest, TheServerClosingCleansUpOnceInOrderAndKeepsTheChatLog) {
    // Rights are switched on first so that the clean-up has something to take away and "rights
    // off" is a real change.
    client.deliver("GMMode,True");
    CleanUpRecorder recorder;
    // Added after the set-up, so the log starts empty and holds nothing but the clean-up.
    state().addObserver(&recorder);

    client.raiseDisconnect();

    EXPECT_EQ(recorder.log,
              (Rows{"mode none", "list 0", "gm -1", "selector face disabled", "rights off"}));
    EXPECT_TRUE(rowSeats().empty());
    EXPECT_EQ(state().chatLog(), Rows{"earlier"});
    EXPECT_EQ(state().ownUserName(), "Alice");
    EXPECT_TRUE(timeline.events.empty());
    EXPECT_TRUE(alerts.shown.empty());
    // The state belongs to the fixture and outlives this local recorder, so it must not keep the
    // pointer.
    state().removeObserver(&recorder);
}

TEST_F(ClientTest, TheDisconnectActionClosesAndHasCleanedUpWhenItReturns) {
    // No disconnect is raised by the test: the checks below follow the call directly, so the
    // clean-up has to happen inside it. The empty timeline shows that no farewell is sent.
    station.leave();
    EXPECT_FALSE(client.isActive());
    EXPECT_EQ(state().mode(), StationMode::None);
    EXPECT_TRUE(userList().empty());
    EXPECT_EQ(state().gmIndex(), -1);
    EXPECT_TRUE(timeline.events.empty());
}

TEST(ClientConnectFailure, BeepsAndShowsOneDialogAndNoErrorReport) {
    fakes::StationRig rig;
    rig.station.openClient("127.0.0.1", 2000);
    rig.client.raiseConnectFailure();

    // The whole list is compared, so an error report on top of the dialog would fail as a third
    // entry.
    EXPECT_EQ(rig.alerts.shown, (Rows{"beep", "connect failure"}));
    EXPECT_EQ(rig.state().mode(), StationMode::None);
    // "AddUser" goes out on connecting, so a failed attempt writes nothing.
    EXPECT_TRUE(rig.client.writes().empty());
}

TEST_F(ClientTest, ChatLineIsSentNotLoggedAndEmptiesTheEntry) {
    EXPECT_TRUE(station.sendChatLine("hi, \"all\""));
    // An empty line is sent too, as the name and separator alone.
    EXPECT_TRUE(station.sendChatLine(""));
    EXPECT_EQ(timeline.events, (Rows{"server <- " + closed("Message", R"(Alice : hi, "all")"),
                                     "server <- " + closed("Message", "Alice : ")}));
    // The sender's own line reaches the log only when the server sends it back.
    EXPECT_EQ(state().chatLog(), Rows{"earlier"});
}

TEST_F(ClientTest, LeavingTheNameFieldSendsTheNameEvenUnchanged) {
    // The name is the one already announced, yet a message is expected: the station does not
    // compare it with the last one sent.
    station.announceOwnName();
    station.setOwnUserName("Alice B");
    station.announceOwnName();
    EXPECT_EQ(timeline.events,
              (Rows{"server <- ReNameUser,\"Alice\"\n", "server <- ReNameUser,\"Alice B\"\n"}));
    EXPECT_EQ(userList(), kList); // until the server's next "UserList"
}

TEST(NoMode, ChatLineAndNameFieldDoNothing) {
    fakes::StationRig rig;
    // False tells the caller that nothing was sent, unlike the true result of a connected client.
    EXPECT_FALSE(rig.station.sendChatLine("hello"));
    rig.station.announceOwnName();
    rig.station.leave();
    rig.station.pickGameMaster(0);
    EXPECT_TRUE(rig.timeline.events.empty());
    EXPECT_TRUE(rig.timeline.calls.empty());
    EXPECT_TRUE(rig.state().chatLog().empty());
    EXPECT_TRUE(rig.alerts.shown.empty());
}

} // namespace
} // namespace tablelink
