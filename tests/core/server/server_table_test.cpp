/*
 * Drives a serving station over a fake server and checks the exact events it writes while a game
 * master is picked, connections depart, the user chats or renames, and the table closes. Row 0 of
 * the user list is the server's own user and later rows belong to connections; the game master
 * index points into the same list, so a departure may have to shift it. Most checks compare the
 * timeline in order, which is why earlier traffic is let out and cleared before the step under
 * test. The departure cases reuse the same fixture with one table of parameters.
 */
#include "core/wire/closed_message.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;

std::string closed(std::string_view command, std::string_view argument) {
    return encodeClosedMessage(command, argument);
}

// A server "GM" with Alice (7), Bob (8) and Carol (9), and connection 10 without a row.
class ServerTable : public testing::Test, protected fakes::StationRig {
protected:
    // Alice, Bob and Carol get rows 1, 2 and 3 in the order they join. The stranger never sends
    // "AddUser", so it has no row, yet it receives what is sent to all connections.
    void SetUp() override {
        station.setOwnUserName("GM");
        station.openServer(2000);
        alice = &join("7", "Alice");
        bob = &join("8", "Bob");
        carol = &join("9", "Carol");
        stranger = &server.accept("10");
    }
    // Brings the table to a known game master. The time step lets out what waits for the send
    // pause; without it, late messages would land in the timeline after the clear.
    void pick(int row) {
        station.pickGameMaster(row);
        timer.advance(kSendPause);
        timeline.events.clear();
    }
    // The events of one message to all four connections, in the order they were accepted, the
    // stranger included.
    Rows toAll(const std::string& bytes) const {
        return {"7 <- " + bytes, "8 <- " + bytes, "9 <- " + bytes, "10 <- " + bytes};
    }

    fakes::FakeConnection* alice = nullptr;
    fakes::FakeConnection* bob = nullptr;
    fakes::FakeConnection* carol = nullptr;
    fakes::FakeConnection* stranger = nullptr;
};

// Picking a client uses a raw form: "GMMode, True" has a space after the comma, and GMUser has a
// quoted number and a line feed. Only connection 8, which holds row 2, reads True. The pause
// separates the two messages, and the server's user loses the rights.
TEST_F(ServerTable, PickingAClientSendsRawTrueToItsConnectionOnlyThenGmUser) {
    station.pickGameMaster(2);
    letPausesEnd();

    EXPECT_EQ(state().gmIndex(), 2);
    EXPECT_FALSE(state().gmRights());
    EXPECT_EQ(timeline.events,
              (Rows{"7 <- GMMode, False", "8 <- GMMode, True", "9 <- GMMode, False",
                    "10 <- GMMode, False", "pause 100", "7 <- GMUser,\"2\"\n",
                    "8 <- GMUser,\"2\"\n", "9 <- GMUser,\"2\"\n", "10 <- GMUser,\"2\"\n"}));
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ServerTable, PickingTheServersRowSendsEncodedFalseToAllThenGmUser) {
    // Carol is made game master first, so that taking the role back is a real change of index and
    // rights.
    pick(3);
    station.pickGameMaster(0);
    letPausesEnd();

    EXPECT_EQ(state().gmIndex(), 0);
    EXPECT_TRUE(state().gmRights());
    // Unlike a pick of a client, this one sends the encoded form, and the same value to all
    // connections.
    Rows expected = toAll(closed("GMMode", "False"));
    expected.push_back("pause 100");
    for (const std::string& line : toAll(closed("GMUser", "0")))
        expected.push_back(line);
    EXPECT_EQ(timeline.events, expected);
}

// The rows run from 0 to 3, so 5 is out of range. The error is shown, the earlier pick of row 2
// stays, and nothing is sent.
TEST_F(ServerTable, PickingARowThatDoesNotExistIsAnIndexError) {
    pick(2);
    station.pickGameMaster(5);
    EXPECT_EQ(alerts.errors, Rows{"リストのインデックスが範囲を超えています (5)"});
    EXPECT_EQ(state().gmIndex(), 2);
    EXPECT_TRUE(timeline.events.empty());
}

// One departure: the game master row before it, the row that leaves, and the index, names and
// connection labels expected after it. The first label is empty because row 0 has no connection.
struct DepartureCase {
    const char* name;
    int gmBefore;
    int leaving; // row of the departing connection; 4 is the connection without a row
    int gmAfter;
    Rows userList;
    Rows rowSeats;
};

class ServerDeparture : public ServerTable, public testing::WithParamInterface<DepartureCase> {};

TEST_P(ServerDeparture, DeletesTheRowAndSendsOnlyDisconnect) {
    const DepartureCase& c = GetParam();
    pick(c.gmBefore);
    const bool rightsBefore = state().gmRights();
    // Indexed by row. Row 0 is the server's own user and has no connection to close, hence the
    // null pointer, which no case selects.
    fakes::FakeConnection* leaving[] = {nullptr, alice, bob, carol, stranger};

    server.closeConnection(*leaving[c.leaving]);

    EXPECT_EQ(userList(), c.userList);
    EXPECT_EQ(rowSeats(), c.rowSeats);
    EXPECT_EQ(state().gmIndex(), c.gmAfter);
    // The server's user gains the rights when the game master leaves; otherwise they stay as they
    // were.
    EXPECT_EQ(state().gmRights(), c.leaving == c.gmBefore || rightsBefore);
    // The departing connection is still listed and open while its departure is handled.
    EXPECT_EQ(timeline.events,
              c.leaving == 4 ? Rows{} : toAll(closed("Disconnect", std::to_string(c.leaving))));
    EXPECT_TRUE(alerts.shown.empty());
}

// With the game master in row 2, the departure of row 1 moves the index to 1, that of row 3 leaves
// it at 2, and that of row 2 itself sets it to 0. Clients are sent just the departed row number,
// with no GMUser message, as the comparison of the whole timeline shows.
INSTANTIATE_TEST_SUITE_P(
    Rows, ServerDeparture,
    testing::Values(
        DepartureCase{"GameMasterLeavesServerUserTakesOver",
                      2,
                      2,
                      0,
                      {"GM", "Alice", "Carol"},
                      {"", "7", "9"}},
        DepartureCase{"LastRowGameMasterLeaves", 3, 3, 0, {"GM", "Alice", "Bob"}, {"", "7", "8"}},
        DepartureCase{"RowBeforeTheGameMasterLowersTheIndex",
                      2,
                      1,
                      1,
                      {"GM", "Bob", "Carol"},
                      {"", "8", "9"}},
        DepartureCase{
            "RowAfterTheGameMasterKeepsTheIndex", 2, 3, 2, {"GM", "Alice", "Bob"}, {"", "7", "8"}},
        DepartureCase{"ServerUserStaysGameMaster", 0, 1, 0, {"GM", "Bob", "Carol"}, {"", "8", "9"}},
        DepartureCase{"ConnectionWithoutRowChangesNothing",
                      2,
                      4,
                      2,
                      {"GM", "Alice", "Bob", "Carol"},
                      {"", "7", "8", "9"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Bob's connection gets nothing more, while connection 10 still does: sending goes by connection,
// not by row.
TEST_F(ServerTable, LaterMessagesGoOnlyToTheConnectionsStillListed) {
    server.closeConnection(*bob);
    timeline.events.clear();
    station.sendChatLine("x");
    const std::string line = closed("Message", "GM : x");
    EXPECT_EQ(timeline.events, (Rows{"7 <- " + line, "9 <- " + line, "10 <- " + line}));
}

TEST_F(ServerTable, AResetIsADepartureAndItsErrorIsReported) {
    pick(2);
    // A failed connection takes the same path as a closed one. In addition the error is shown,
    // built from the message, the code and the name of the call.
    server.failConnection(*bob, {"recv", 10054, "Connection reset by peer"});

    EXPECT_EQ(userList(), (Rows{"GM", "Alice", "Carol"}));
    EXPECT_EQ(state().gmIndex(), 0);
    EXPECT_TRUE(state().gmRights());
    EXPECT_EQ(timeline.events, toAll(closed("Disconnect", "2")));
    EXPECT_EQ(alerts.errors,
              Rows{"Windows ソケットエラー： Connection reset by peer (10054) [API 'recv']."});
}

// A write that fails runs the departure inside the handler that was writing.
TEST_F(ServerTable, AFailedWriteDuringAPickStillSendsTrueToTheChosenParticipant) {
    // The first write of the pick goes to Alice and fails, so row 1 is removed before the others
    // are written to. Bob moves from row 2 to row 1 and must still be the one who reads True;
    // going by the old number 2 would now reach Carol. The Disconnect therefore comes before
    // GMMode, and GMUser carries 1.
    server.failNextWrite(*alice, {"send", 10053, "Software caused connection abort"});
    station.pickGameMaster(2);
    letPausesEnd();

    EXPECT_EQ(userList(), (Rows{"GM", "Bob", "Carol"}));
    EXPECT_EQ(state().gmIndex(), 1);
    const std::string gone = closed("Disconnect", "1");
    const std::string gm = closed("GMUser", "1");
    EXPECT_EQ(timeline.events,
              (Rows{"8 <- " + gone, "9 <- " + gone, "10 <- " + gone, "8 <- GMMode, True",
                    "9 <- GMMode, False", "10 <- GMMode, False", "pause 100", "8 <- " + gm,
                    "9 <- " + gm, "10 <- " + gm}));
    EXPECT_EQ(alerts.errors,
              Rows{"Windows ソケットエラー： Software caused connection abort (10053) [API "
                   "'send']."});
}

TEST_F(ServerTable, MessagesLeftInAReadOfAConnectionThatDepartedMeanwhileAreDropped) {
    // The first "AddUser" gives Eve row 4 and sends the list, and the write to her own connection
    // fails. The two messages left in the same read must then neither log a line nor add her
    // again.
    server.failNextWrite(*stranger, {"send", 10053, "Software caused connection abort"});
    server.deliver(*stranger, closed("AddUser", "Eve") + closed("Message", "Eve : x") +
                                  closed("AddUser", "Eve"));

    EXPECT_TRUE(state().chatLog().empty());
    EXPECT_EQ(userList(), (Rows{"GM", "Alice", "Bob", "Carol"}));
    letPausesEnd();
    // What waited for the pause leaves in one write: the departure, then the index.
    EXPECT_EQ(alice->writes().back(), closed("Disconnect", "4") + closed("GMUser", "0"));
}

// An empty line still has its "GM : " prefix and is treated like the others. The log keeps the
// plain text, while the clients get it encoded.
TEST_F(ServerTable, ChatLineOfTheServersUserIsLoggedAndSentEvenWhenEmpty) {
    EXPECT_TRUE(station.sendChatLine("hello, all"));
    EXPECT_TRUE(station.sendChatLine(""));

    EXPECT_EQ(state().chatLog(), (Rows{"GM : hello, all", "GM : "}));
    Rows expected = toAll(closed("Message", "GM : hello, all"));
    for (const std::string& line : toAll(closed("Message", "GM : ")))
        expected.push_back(line);
    EXPECT_EQ(timeline.events, expected);
}

TEST_F(ServerTable, LeavingTheNameFieldRenamesRowZeroAndSendsTheListEvenUnchanged) {
    station.announceOwnName();
    station.setOwnUserName("Game Master");
    station.announceOwnName();

    EXPECT_EQ(userList(), (Rows{"Game Master", "Alice", "Bob", "Carol"}));
    Rows expected = toAll(closed("UserList", "GM,Alice,Bob,Carol"));
    // A name with a space is quoted inside the list, and encoding the list as one argument then
    // doubles those quotes.
    for (const std::string& line : toAll(closed("UserList", R"("Game Master",Alice,Bob,Carol)")))
        expected.push_back(line);
    EXPECT_EQ(timeline.events, expected);
}

// The participants hear that the table ended, the stranger without a row does not: it never joined.
TEST_F(ServerTable, ClosingTellsEveryParticipantThatTheTableEndedAndKeepsTheChatLog) {
    // Starts from an index other than 0, so that the reset to -1 is seen from a table in use.
    pick(2);
    station.sendChatLine("bye");
    timeline.events.clear();

    station.leave();

    EXPECT_FALSE(server.isActive());
    EXPECT_TRUE(server.connections().empty());
    // The connections are no longer listed, but the fixture's pointers can still be read to see
    // that they were closed.
    for (const fakes::FakeConnection* c : {alice, bob, carol, stranger})
        EXPECT_FALSE(c->isOpen());
    const std::string ended = closed("Message", "DiceBot : セッションを終了しました");
    EXPECT_EQ(timeline.events, (Rows{"7 <- " + ended, "8 <- " + ended, "9 <- " + ended}));
    EXPECT_EQ(state().mode(), StationMode::None);
    EXPECT_TRUE(rowSeats().empty());
    EXPECT_TRUE(userList().empty());
    EXPECT_EQ(state().gmIndex(), -1);
    EXPECT_FALSE(state().gmRights());
    EXPECT_FALSE(state().gmSelectorWindowColour());
    EXPECT_FALSE(state().gmSelectorEnabled());
    EXPECT_EQ(state().chatLog(), Rows{"GM : bye"});

    // A new start takes the name of that moment for row 0; the log stays.
    station.setOwnUserName("Again");
    station.openServer(2001);
    EXPECT_EQ(userList(), Rows{"Again"});
    EXPECT_EQ(rowSeats(), Rows{""});
    EXPECT_EQ(state().chatLog(), Rows{"GM : bye"});
}

} // namespace
} // namespace tablelink
