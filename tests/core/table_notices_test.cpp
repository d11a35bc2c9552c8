/*
 * Checks which notices TableNotices hands to its sink, and in what order, as the mode, the user
 * list and the game master of a station change. The scenarios drive a whole station through
 * NoticeRig, as server and as client; the later tests change a bare StationState directly. Joins,
 * departures and renames are told as the list changes, while a new game master is told in
 * settle(), which TableNotices asks for through its callback. Ends that the state alone does not
 * explain are announced to it by calls such as disconnectRequested().
 */
#include "core/table_notices.h"
#include "core/wire/closed_message.h"

#include "core/wire/comma_text.h"
#include "core/wire/message.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;

class RecordingSink : public NoticeSink {
public:
    void notice(std::string text) override { notices.push_back(std::move(text)); }
    Rows notices;
};

// A station over fakes whose notices are recorded. event() runs one station event and then the
// event loop's next turn, where a requested settle() runs.
struct NoticeRig {
    fakes::StationRig rig;
    RecordingSink sink;
    int settleRequests = 0;
    // Declared last because it is built from the three members above: it refers to the state and
    // the sink, and its callback counts in settleRequests.
    TableNotices notices{rig.state(), sink, [this] { ++settleRequests; }};

    void event(const std::function<void()>& handler) {
        // The counter is compared, not reset, so several requests in one handler lead to one
        // settle(). Without a request there is no settle(), and a change that failed to ask for it
        // shows up as a missing notice.
        const int before = settleRequests;
        handler();
        if (settleRequests != before)
            notices.settle();
    }

    void serve() {
        rig.station.setOwnUserName("GM");
        event([&] { rig.station.openServer(2000); });
        // Called by hand after the open, with the port that Started names.
        notices.serverStarted(2000);
    }
    fakes::FakeConnection& join(const std::string& handle, const std::string& name) {
        // event() returns nothing, so a pointer carries the connection out of the handler.
        fakes::FakeConnection* connection = nullptr;
        event([&] { connection = &rig.join(handle, name); });
        return *connection;
    }
    void leave(fakes::FakeConnection& connection) {
        event([&] { rig.server.closeConnection(connection); });
    }
    void pick(int row) {
        event([&] { rig.station.pickGameMaster(row); });
    }

    // Here gm is an index into rows, and a row "Me" is the own station. The list arrives before
    // the index, so that the index finds its row; each message is an event with its own settle.
    void connect(const Rows& rows, int gm) {
        rig.station.setOwnUserName("Me");
        rig.station.openClient("127.0.0.1", 2000);
        event([&] { rig.client.raiseConnect(); });
        receiveList(rows);
        receive("GMUser", std::to_string(gm));
    }
    void receive(std::string_view command, std::string_view argument) {
        event([&] { rig.client.deliver(encodeClosedMessage(command, argument)); });
    }
    void receiveList(const Rows& rows) { receive("UserList", encodeCommaText(rows)); }
};

struct Scenario {
    // Compared whole and in order with the sink, so an unexpected notice fails a scenario as much
    // as a missing one.
    const char* name;
    std::function<void(NoticeRig&)> run;
    Rows expected;
    friend void PrintTo(const Scenario& c, std::ostream* os) { *os << c.name; }
};

class StationNotices : public testing::TestWithParam<Scenario> {};

TEST_P(StationNotices, TellWhatChangedAtTheTable) {
    NoticeRig r;
    GetParam().run(r);
    EXPECT_EQ(r.sink.notices, GetParam().expected);
    // Holds for lost connections and failed attempts too: in these scenarios they leave no entry
    // among the errors.
    EXPECT_TRUE(r.rig.alerts.errors.empty());
}

const std::string Started = "サーバーを開始しました (ポート 2000)";
const std::string Connected = "サーバーに接続しました";

INSTANTIATE_TEST_SUITE_P(
    Server, StationNotices,
    testing::Values(
        // Neither the own row nor the first game master is news.
        Scenario{"StartTellsThePortOnly", [](NoticeRig& r) { r.serve(); }, {Started}},
        Scenario{"JoinAndLeave",
                 [](NoticeRig& r) {
                     r.serve();
                     auto& alice = r.join("1", "Alice");
                     r.join("2", "Bob");
                     // Bob moves up from row 2 to row 1, which is not news: the departure is the
                     // one thing told.
                     r.leave(alice);
                 },
                 {Started, "Alice が参加しました", "Bob が参加しました", "Alice が退出しました"}},
        Scenario{"Renames",
                 [](NoticeRig& r) {
                     r.serve();
                     auto& alice = r.join("1", "Alice");
                     // One changed row is told as a rename, not as a departure and a join. The
                     // participant's comes in as a message, the own one through announceOwnName().
                     r.event([&] { r.rig.server.deliver(alice, R"(ReNameUser,"Bob")"); });
                     r.rig.station.setOwnUserName("Boss");
                     r.event([&] { r.rig.station.announceOwnName(); });
                 },
                 {Started, "Alice が参加しました", "Alice → Bob に名前を変更しました",
                  "GM → Boss に名前を変更しました"}},
        Scenario{"PicksIncludingTheRowAbove",
                 [](NoticeRig& r) {
                     r.serve();
                     r.join("1", "Alice");
                     r.join("2", "Bob");
                     r.pick(2);
                     // The index goes from 2 to 1, the same step as when a row above the game
                     // master leaves. Here the list stays as it is, so the step means another
                     // person and is told.
                     r.pick(1);
                     r.pick(0);
                 },
                 {Started, "Alice が参加しました", "Bob が参加しました",
                  "Bob がゲームマスターになりました", "Alice がゲームマスターになりました",
                  "GM がゲームマスターになりました"}},
        // The index moves to row 0 before the row goes: the departure is told first.
        Scenario{"GameMasterLeaves",
                 [](NoticeRig& r) {
                     r.serve();
                     auto& alice = r.join("1", "Alice");
                     r.pick(1);
                     // The index change waits for settle() while the departure is told with the
                     // list change, which gives the order expected below.
                     r.leave(alice);
                 },
                 {Started, "Alice が参加しました", "Alice がゲームマスターになりました",
                  "Alice が退出しました", "GM がゲームマスターになりました"}},
        // The index moves up with its row: the same game master, nothing to tell of it.
        Scenario{"RowAboveTheGameMasterLeaves",
                 [](NoticeRig& r) {
                     r.serve();
                     auto& alice = r.join("1", "Alice");
                     r.join("2", "Bob");
                     r.pick(2);
                     // From GM, Alice, Bob with index 2 to GM, Bob with index 1: the index
                     // differs, the person does not.
                     r.leave(alice);
                 },
                 {Started, "Alice が参加しました", "Bob が参加しました",
                  "Bob がゲームマスターになりました", "Alice が退出しました"}},
        Scenario{"RepeatedNameAboveTheGameMasterLeaves",
                 [](NoticeRig& r) {
                     r.serve();
                     auto& first = r.join("1", "Bob");
                     r.join("2", "Bob");
                     r.pick(2);
                     r.leave(first);
                 },
                 // The server names the second "Bob (2)", so each notice names one of them.
                 {Started, "Bob が参加しました", "Bob (2) が参加しました",
                  "Bob (2) がゲームマスターになりました", "Bob が退出しました"}},
        // The emptied list of the ended mode tells no departures.
        Scenario{"OwnDisconnect",
                 [](NoticeRig& r) {
                     r.serve();
                     r.join("1", "Alice");
                     // Must come before leave(), so that the end of the mode is told as the user's
                     // own.
                     r.notices.disconnectRequested();
                     r.event([&] { r.rig.station.leave(); });
                 },
                 {Started, "Alice が参加しました", "切断しました"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Some names repeat those of the server's scenarios; the prefix Client keeps the test names apart.
INSTANTIATE_TEST_SUITE_P(
    Client, StationNotices,
    testing::Values(
        // The list and game master found on arrival are the starting point.
        Scenario{"ConnectTellsNoJoins",
                 [](NoticeRig& r) {
                     r.connect({"GM", "Alice", "Me"}, 1);
                 },
                 {Connected}},
        Scenario{"JoinLeaveRename",
                 [](NoticeRig& r) {
                     r.connect({"GM", "Alice", "Me"}, 0);
                     r.receiveList({"GM", "Alice", "Me", "Carol"});
                     // Row 1 is Alice, which leaves GM, Me, Carol. The next list has the same
                     // length and differs in row 2 alone, so Carol became Dave.
                     r.receive("Disconnect", "1");
                     r.receiveList({"GM", "Me", "Dave"});
                 },
                 {Connected, "Carol が参加しました", "Alice が退出しました",
                  "Carol → Dave に名前を変更しました"}},
        Scenario{
            "GameMasterChanges",
            [](NoticeRig& r) {
                r.connect({"GM", "Alice", "Me"}, 0);
                r.receive("GMUser", "2");
                r.receive("GMUser", "1");
            },
            {Connected, "Me がゲームマスターになりました", "Alice がゲームマスターになりました"}},
        Scenario{"RowAboveTheGameMasterLeaves",
                 [](NoticeRig& r) {
                     r.connect({"GM", "Alice", "Me"}, 2);
                     // No GMUser follows. Me is now in row 1 and still the game master, so there
                     // is no second notice.
                     r.receive("Disconnect", "1");
                 },
                 {Connected, "Alice が退出しました"}},
        Scenario{"GameMasterLeaves",
                 [](NoticeRig& r) {
                     r.connect({"GM", "Alice", "Me"}, 1);
                     // Again without a GMUser: the role falls to row 0, and that is told after the
                     // departure.
                     r.receive("Disconnect", "1");
                 },
                 {Connected, "Alice が退出しました", "GM がゲームマスターになりました"}},
        // A station coming back reads the list before its own row comes in: its own arrival
        // is no news to its user, anyone else's is.
        Scenario{"OwnRowComesInAfterTheList",
                 [](NoticeRig& r) {
                     r.connect({"GM", "Alice"}, 0);
                     r.receiveList({"GM", "Alice", "Me"});
                     r.receiveList({"GM", "Alice", "Me", "Carol"});
                 },
                 {Connected, "Carol が参加しました"}},
        Scenario{"LostConnection",
                 [](NoticeRig& r) {
                     r.connect({"GM", "Me"}, 0);
                     // Without a disconnectRequested() before it, the end counts as a lost
                     // connection.
                     r.event([&] { r.rig.client.raiseDisconnect(); });
                 },
                 {Connected, "サーバーとの接続が切れました"}},
        Scenario{"OwnDisconnect",
                 [](NoticeRig& r) {
                     r.connect({"GM", "Me"}, 0);
                     r.notices.disconnectRequested();
                     r.event([&] { r.rig.station.leave(); });
                 },
                 {Connected, "切断しました"}},
        Scenario{"FailedAttempt",
                 [](NoticeRig& r) {
                     r.rig.station.openClient("127.0.0.1", 2000);
                     r.event([&] { r.rig.client.raiseConnectFailure(); });
                     // The socket event by itself tells nothing; the one expected notice comes
                     // from this call.
                     r.notices.connectFailed();
                 },
                 {"接続できませんでした"}},
        // An own Disconnect of an earlier mode does not make a later loss look intended.
        Scenario{"ReconnectStartsAfresh",
                 [](NoticeRig& r) {
                     r.connect({"GM", "Me"}, 0);
                     // This mark has to be used up by the first leave(), or the loss at the end
                     // would read as the user's own disconnect.
                     r.notices.disconnectRequested();
                     r.event([&] { r.rig.station.leave(); });
                     r.connect({"GM", "Alice", "Me"}, 1);
                     r.event([&] { r.rig.client.raiseDisconnect(); });
                 },
                 {Connected, "切断しました", Connected, "サーバーとの接続が切れました"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Lists as a client receives them, whole: what one list after another tells.
struct ListCase {
    const char* name;
    Rows before;
    Rows after;
    Rows expected;
    friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

class ListChangeNotices : public testing::TestWithParam<ListCase> {};

TEST_P(ListChangeNotices, TellJoinsLeavesAndRenames) {
    StationState state;
    RecordingSink sink;
    // The callback does nothing and settle() is not called: list changes are told without it.
    TableNotices notices(state, sink, [] {});
    state.setMode(StationMode::Client);
    state.userList().setCommaText(encodeCommaText(GetParam().before));
    // Drops whatever the first list told, so that the comparison sees the step from before to
    // after.
    sink.notices.clear();
    state.userList().setCommaText(encodeCommaText(GetParam().after));
    EXPECT_EQ(sink.notices, GetParam().expected);
}

// Rows found in both lists in the same order count as kept, and what remains decides. One row
// replaced in place is a rename: A, B, C to A, X, C. With two replaced, as in A, X, Y, nothing
// says who became whom, so departures are told and then joins. In ReplacedWholesale C is kept
// although it moves from row 2 to row 0.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListChangeNotices,
    testing::Values(
        ListCase{"Appended", {"A", "B"}, {"A", "B", "C"}, {"C が参加しました"}},
        ListCase{"Inserted", {"A", "B"}, {"A", "C", "B"}, {"C が参加しました"}},
        ListCase{"RemovedInside", {"A", "B", "C"}, {"A", "C"}, {"B が退出しました"}},
        ListCase{"RemovedFromARun", {"A", "B", "B"}, {"A", "B"}, {"B が退出しました"}},
        ListCase{"Renamed", {"A", "B", "C"}, {"A", "X", "C"}, {"B → X に名前を変更しました"}},
        ListCase{"SentAgainUnchanged", {"A", "B"}, {"A", "B"}, {}},
        ListCase{"ReplacedWholesale",
                 {"A", "B", "C"},
                 {"C", "D", "E"},
                 {"A が退出しました", "B が退出しました", "D が参加しました", "E が参加しました"}},
        ListCase{"TwoRowsChanged",
                 {"A", "B", "C"},
                 {"A", "X", "Y"},
                 {"B が退出しました", "C が退出しました", "X が参加しました", "Y が参加しました"}},
        ListCase{
            "TwoJoinedAtOnce", {"A"}, {"A", "B", "B"}, {"B が参加しました", "B が参加しました"}},
        // Only a client's first real list is its starting point; an empty one is not.
        ListCase{"EmptyBeforeTheFirst", {}, {"A", "B"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A game master change is decided once its handler has ended: the list change that may follow
// belongs to it.
TEST(TableNotices, GameMasterChangeWaitsForTheSettleItAsksFor) {
    StationState state;
    RecordingSink sink;
    int requests = 0;
    TableNotices notices(state, sink, [&] { ++requests; });
    state.setMode(StationMode::Client);
    state.userList().setCommaText("GM,Alice,Bob");
    state.setGmIndex(0);
    notices.settle();
    // The mode, the list and the index have changed, yet one settle was asked for.
    ASSERT_EQ(requests, 1);
    sink.notices.clear();

    state.setGmIndex(2);
    // Replaces the index 2 before it was settled, so Bob is not told. Both changes share one new
    // request, which makes two in all.
    state.setGmIndex(1);
    EXPECT_TRUE(sink.notices.empty());
    EXPECT_EQ(requests, 2);
    notices.settle();
    // A further settle() finds nothing left to tell.
    notices.settle();
    EXPECT_EQ(sink.notices, Rows{"Alice がゲームマスターになりました"});
}

TEST(TableNotices, JoiningARunningModeTakesItAsTheStart) {
    StationState state;
    state.setMode(StationMode::Client);
    state.userList().setCommaText("GM,Alice");
    state.setGmIndex(1);
    RecordingSink sink;
    // Built when the mode, the list and the index are already set: Alice's presence and her role
    // are the starting point and give no notice.
    TableNotices notices(state, sink, [] {});

    state.userList().setCommaText("GM,Alice,Bob");
    state.setGmIndex(2);
    // Called by hand, since the callback above does nothing; the game master notice needs it.
    notices.settle();
    EXPECT_EQ(sink.notices, (Rows{"Bob が参加しました", "Bob がゲームマスターになりました"}));
}

} // namespace
} // namespace tablelink
