// The serving station's dice over the test doubles: which connection and which chat log receive
// each result, secret ones and their revealing.
#include "core/dice/fixed_dice_source.h"
#include "core/wire/closed_message.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using Lines = std::vector<std::string>;

using fakes::chatBytes;

// A server "GM" with Alice (7), Bob (8) and Carol (9) and connection 10 without a row, rolling
// 5, 3, 2, 6, 1, 4 ...
class ServerDice : public testing::Test, protected fakes::StationRig {
protected:
    // The stranger is accepted but never joins, so it has a connection and no row. It stands for
    // clients that receive public lines without being a participant.
    void SetUp() override {
        station.setDiceSource(dice);
        station.setOwnUserName("GM");
        station.openServer(2000);
        alice = &join("7", "Alice");
        bob = &join("8", "Bob");
        carol = &join("9", "Carol");
        stranger = &server.accept("10");
    }
    // The pick's pause runs out on every connection.
    void pick(int row) {
        station.pickGameMaster(row);
        // Letting the pause run out here keeps bytes held back by the pick from arriving after a
        // later mark().
        timer.advance(kSendPause);
    }
    void says(fakes::FakeConnection& connection, const std::string& line) {
        server.deliver(connection, command::Message, line);
    }
    // From here on: what each connection receives and what the server's log appends.
    void mark() {
        // Call this after the setup of a test and before the lines it examines, since of() and
        // log() count from here. Without it they return everything since the start.
        for (auto* c : {alice, bob, carol, stranger})
            sentBefore[c] = c->written().size();
        logFrom = state().chatLog().size();
    }

    // What `connection` received since the last mark().
    std::string of(const fakes::FakeConnection& connection) {
        const std::string bytes = connection.written();
        // substr throws when its start lies past the end; the minimum turns that case into an
        // empty string.
        return bytes.substr(std::min(bytes.size(), sentBefore[&connection]));
    }
    Lines log() const {
        // The copy keeps both iterators in one container. The log must not be shorter than at the
        // last mark(), so a test that opens a new table marks afterwards.
        const Lines all = state().chatLog();
        return Lines(all.begin() + static_cast<long>(logFrom), all.end());
    }
    const StationState& state() const { return station.state(); }
    // Shared by all rolls of a test in order, secret ones included. A new table does not rewind
    // it.
    FixedDiceSource dice{{5, 3, 2, 6, 1, 4, 6, 6, 3, 3}};
    fakes::FakeConnection* alice = nullptr;
    fakes::FakeConnection* bob = nullptr;
    fakes::FakeConnection* carol = nullptr;
    fakes::FakeConnection* stranger = nullptr;
    std::map<const fakes::FakeConnection*, std::size_t> sentBefore;
    std::size_t logFrom = 0;
};

// The typed line comes first and its result second, in the same order for the connections and the
// log. Even the connection without a row gets both.
TEST_F(ServerDice, ARollFollowsTheTypedLineToEveryConnectionAndTheServersLog) {
    mark();
    says(*alice, "Alice : 2D6>=7 attack");
    const Lines lines{"Alice : 2D6>=7 attack", "DiceBot : Alice (2D6>=7) ＞ 8[5,3] ＞ 8 ＞ 成功"};
    for (auto* c : {alice, bob, carol, stranger})
        EXPECT_EQ(of(*c), chatBytes(lines)) << c->label();
    EXPECT_EQ(log(), lines);
}

// "x2" rolls the command twice, numbered #1 and #2, with one die each: 5, then 3.
TEST_F(ServerDice, TheServersOwnLineIsRolledToo) {
    mark();
    ASSERT_TRUE(station.sendChatLine("x2 1D6"));
    const Lines lines{"GM : x2 1D6", "DiceBot : GM #1 (1D6) ＞ 5", "DiceBot : GM #2 (1D6) ＞ 3"};
    for (auto* c : {alice, bob, carol, stranger})
        EXPECT_EQ(of(*c), chatBytes(lines)) << c->label();
    EXPECT_EQ(log(), lines);
}

// 201 dice exceed the limit of 200, so nothing is rolled. The typed line is still public, but the
// notice stays out of the server's log as well as off the other connections.
TEST_F(ServerDice, ALimitNoticeGoesToItsSenderAlone) {
    mark();
    says(*bob, "Bob : 201D6");
    EXPECT_EQ(of(*bob), chatBytes({"Bob : 201D6", "DiceBot : Bob ダイスは一度に200個までです"}));
    for (auto* c : {alice, carol, stranger})
        EXPECT_EQ(of(*c), chatBytes({"Bob : 201D6"})) << c->label();
    EXPECT_EQ(log(), Lines{"Bob : 201D6"});
}

// Who gets Alice's typed S2D6 and its result, by the game master's row; everyone else gets the
// notice alone.
struct SecretRoute {
    const char* name;
    int gameMaster;
    // Whether the server's user at row 0, whose view is the log, gets the result.
    bool serverSeesResult;
    std::vector<int> seeingClients; // 0 Alice, 1 Bob, 2 Carol, 3 the stranger
};

// WithParamInterface adds the parameter without a second testing::Test base, which ServerDice
// already brings.
class ServerDiceSecret : public ServerDice, public testing::WithParamInterface<SecretRoute> {};

TEST_P(ServerDiceSecret, TheResultReachesOnlyTheRollerAndTheGameMaster) {
    // The game master has to be settled before the roll, because the result is routed when it is
    // rolled.
    pick(GetParam().gameMaster);
    mark();
    says(*alice, "Alice : S2D6 listen");
    const std::string full = "DiceBot : Alice (2D6) ＞ 8[5,3] ＞ 8 [シークレット #1]";
    const std::string notice = "DiceBot : Alice (シークレットダイス #1)";
    const std::vector<fakes::FakeConnection*> clients{alice, bob, carol, stranger};
    for (int i = 0; i < 4; ++i) {
        const auto& seeing = GetParam().seeingClients;
        const bool sees = std::find(seeing.begin(), seeing.end(), i) != seeing.end();
        // Those who may see the result get the typed line and the result; the others get the
        // notice in place of both, so "listen" is not passed on to them either.
        EXPECT_EQ(of(*clients[i]),
                  sees ? chatBytes({"Alice : S2D6 listen", full}) : chatBytes({notice}))
            << clients[i]->label();
    }
    const Lines serverSees =
        GetParam().serverSeesResult ? Lines{"Alice : S2D6 listen", full} : Lines{notice};
    EXPECT_EQ(log(), serverSees);
}

// Client indices are rows minus one: row 2 is Bob, client 1. With Bob as game master the server's
// user at row 0 gets only the notice, though its own station rolled the dice.
INSTANTIATE_TEST_SUITE_P(GameMasters, ServerDiceSecret,
                         testing::Values(SecretRoute{"AtRowZero", 0, true, {0}},
                                         SecretRoute{"AtAClientRow", 2, false, {0, 1}},
                                         SecretRoute{"TheRollerItself", 1, false, {0}}),
                         [](const testing::TestParamInfo<SecretRoute>& info) {
                             return info.param.name;
                         });

// The roller sees its result in the log and Carol at row 3 gets it over her connection. Hosting
// the table makes no difference to the others, who get the notice.
TEST_F(ServerDice, TheServersOwnSecretRollReachesAClientGameMaster) {
    pick(3);
    mark();
    ASSERT_TRUE(station.sendChatLine("S1D6"));
    const std::string full = "DiceBot : GM (1D6) ＞ 5 [シークレット #1]";
    const std::string notice = "DiceBot : GM (シークレットダイス #1)";
    EXPECT_EQ(log(), (Lines{"GM : S1D6", full}));
    EXPECT_EQ(of(*carol), chatBytes({"GM : S1D6", full}));
    for (auto* c : {alice, bob, stranger})
        EXPECT_EQ(of(*c), chatBytes({notice})) << c->label();
}

struct RevealRoute {
    const char* name;
    int gameMaster;
    int revealer; // a row
    bool allowed;
};

class ServerDiceReveal : public ServerDice, public testing::WithParamInterface<RevealRoute> {};

// The roll comes before the pick, so the secret went to Alice and to row 0, the game master at
// that time. Swapping the two would send it to the new game master at once, and the case of a game
// master who never saw it would vanish.
TEST_P(ServerDiceReveal, TheRollerOrTheGameMasterRevealsToEveryoneAnyoneElseIsTold) {
    says(*alice, "Alice : S2D6");
    pick(GetParam().gameMaster);
    mark();
    const int row = GetParam().revealer;
    const std::string name = state().userList().at(row);
    const std::string typed = name + " : OPEN#1";
    if (row == 0)
        ASSERT_TRUE(station.sendChatLine("OPEN#1"));
    else
        says(*std::vector<fakes::FakeConnection*>{alice, bob, carol}.at(row - 1), typed);

    const std::string revealed = "DiceBot : Alice (2D6) ＞ 8[5,3] ＞ 8 [公開 #1]";
    const std::string refused = "DiceBot : " + name +
                                " シークレットダイス #1 を公開できるのはロールした人とゲームマス"
                                "ターだけです";
    // Indexed by row. Row 0 is the server's user, who has no connection, hence the null and the
    // loops starting at 1; the stranger has no row and merely fills the last place.
    const std::vector<fakes::FakeConnection*> seats{nullptr, alice, bob, carol, stranger};
    // Alice and the server's user, the game master then, saw the typed line when it was rolled.
    for (int i = 1; i < 5; ++i) {
        // An allowed reveal sends the OPEN line, then the secret line to those who lacked it, then
        // the result. Bob gets all three and Alice two. When Bob is refused, he gets the OPEN line
        // and the refusal, and the rest just the OPEN line.
        Lines expected{typed};
        if (GetParam().allowed && i != 1)
            expected.push_back("Alice : S2D6");
        if (GetParam().allowed)
            expected.push_back(revealed);
        else if (i == row)
            expected.push_back(refused);
        EXPECT_EQ(of(*seats[i]), chatBytes(expected)) << seats[i]->label();
    }
    // The log already holds Alice's typed line from the roll, so a reveal does not repeat it. A
    // refusal is logged only when the server's own user was refused.
    Lines expectedLog{typed};
    if (GetParam().allowed)
        expectedLog.push_back(revealed);
    else if (row == 0)
        expectedLog.push_back(refused);
    EXPECT_EQ(log(), expectedLog);
}

// The last case shows that having seen the result is not enough: row 0 was game master at the
// roll, but after Bob is picked it may no longer reveal it.
INSTANTIATE_TEST_SUITE_P(
    Revealers, ServerDiceReveal,
    testing::Values(RevealRoute{"TheRoller", 0, 1, true},
                    RevealRoute{"TheServersUserAsGameMaster", 0, 0, true},
                    RevealRoute{"AClientGameMasterWhoNeverSawIt", 3, 3, true},
                    RevealRoute{"AnotherClient", 0, 2, false},
                    RevealRoute{"TheServersUserNoLongerGameMaster", 2, 0, false}),
    [](const testing::TestParamInfo<RevealRoute>& info) { return info.param.name; });

// The connections are searched for "DiceBot" instead of compared whole, since the pick may send
// bytes of its own. The log must stay empty.
TEST_F(ServerDice, AChangeOfGameMasterLeavesEarlierResultsWhereTheyWereSent) {
    says(*alice, "Alice : S1D6");
    mark();
    station.pickGameMaster(2);
    for (auto* c : {alice, bob, carol, stranger})
        EXPECT_EQ(of(*c).find("DiceBot"), std::string::npos) << c->label();
    EXPECT_TRUE(log().empty());
}

// The right to reveal must not follow a reused descriptor or a row number. Dave takes over Alice's
// "7" but not her roll, while Carol keeps her right although her row changes from 3 to 2.
TEST_F(ServerDice, ARollerWhoLeftLeavesTheRevealingToTheGameMaster) {
    pick(3); // Carol
    says(*alice, "Alice : S1D6");
    server.closeConnection(*alice);
    ASSERT_EQ(state().gmIndex(), 2);                     // Carol moved up
    fakes::FakeConnection& newcomer = join("7", "Dave"); // the same descriptor again
    mark();
    says(newcomer, "Dave : OPEN#1");
    EXPECT_EQ(of(newcomer).find("[公開 #1]"), std::string::npos);
    says(*carol, "Carol : OPEN#1");
    EXPECT_NE(of(*bob).find(chatBytes({"DiceBot : Alice (1D6) ＞ 5 [公開 #1]"})),
              std::string::npos);
}

// Leaving clears the secret rolls, so OPEN#1 finds none and the next roll is #1 again. The dice
// source carries on: the first table used the 5, so this roll shows 3.
TEST_F(ServerDice, ANewTableNumbersItsSecretRollsFromOneAndForgetsTheOldOnes) {
    says(*alice, "Alice : S1D6");
    station.leave();
    station.openServer(2000);
    mark();
    ASSERT_TRUE(station.sendChatLine("OPEN#1"));
    EXPECT_EQ(log(), (Lines{"GM : OPEN#1", "DiceBot : GM シークレットダイス #1 はありません"}));
    ASSERT_TRUE(station.sendChatLine("S1D6"));
    EXPECT_EQ(log().back(), "DiceBot : GM (1D6) ＞ 3 [シークレット #1]");
}

// A client sends its line as typed and leaves the rolling to the server. Neither its own "2D6" nor
// the one received from Bob adds a result, and its own line is not logged when sent.
TEST(ClientDice, AClientStationNeverRolls) {
    fakes::StationRig rig;
    FixedDiceSource dice{{}};
    rig.station.setDiceSource(dice);
    rig.station.setOwnUserName("Alice");
    rig.station.openClient("127.0.0.1", 2000);
    rig.client.raiseConnect();
    ASSERT_TRUE(rig.station.sendChatLine("2D6"));
    rig.client.deliver(command::Message, "Bob : 2D6");
    // Asserted before indexing; the typed line is the second write, after the one made on
    // connecting.
    ASSERT_GE(rig.client.writes().size(), 2u);
    EXPECT_EQ(rig.client.writes()[1], encodeClosedMessage(command::Message, "Alice : 2D6"));
    EXPECT_EQ(rig.state().chatLog(), Lines{"Bob : 2D6"});
}

} // namespace
} // namespace tablelink
