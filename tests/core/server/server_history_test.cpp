// What the serving station keeps of the table for tablelink stations: the history a late joiner
// receives, and the resume of a station that dropped.
#include "core/dice/fixed_dice_source.h"
#include "core/wire/closed_message.h"
#include "core/wire/comma_text.h"
#include "core/wire/tablelink_message.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;

// The Tablelink messages a connection received, as VERB or VERB:FIELD.
Rows tablelinkReceived(const fakes::FakeConnection& connection) {
    Rows received;
    for (const std::string& write : connection.writes()) {
        for (std::string_view rest = write; !rest.empty();) {
            const std::size_t end = rest.find("\"\n");
            const std::string_view one = rest.substr(0, end == rest.npos ? rest.size() : end + 2);
            rest.remove_prefix(one.size());
            const Rows rows = decodeCommaText(one);
            if (rows.size() != 2 || rows[0] != "Tablelink")
                continue;
            const auto message = decodeTablelinkMessage(rows[1]);
            received.push_back(message->fields.empty() ? message->verb
                                                       : message->verb + ":" + message->field(0));
        }
    }
    return received;
}

std::string hello() {
    return encodeTablelinkMessage("hello", {"1", "history", "resume"});
}

std::optional<std::string> tokenOf(const fakes::FakeConnection& connection) {
    for (const std::string& got : tablelinkReceived(connection)) {
        if (got.starts_with("token:"))
            return got.substr(6);
    }
    return std::nullopt;
}

// A server "GM" with the dice fixed; Bob (an unmodified station) sits at the table.
class ServerHistory : public testing::Test, protected fakes::StationRig {
protected:
    void SetUp() override {
        station.setDiceSource(dice);
        station.setOwnUserName("GM");
        station.openServer(2000);
        bob = &join("7", "Bob");
    }
    // A tablelink station joining from `address`, as it does: AddUser, then hello once it has
    // read the server's closed form.
    fakes::FakeConnection& joinTablelink(std::string label, std::string_view name,
                                         std::string address = "10.0.0.1") {
        fakes::FakeConnection& connection = server.accept(std::move(label), std::move(address));
        server.deliver(connection, encodeClosedMessage("AddUser", name));
        server.deliver(connection, hello());
        timer.advance(kSendPause);
        return connection;
    }
    // One that comes back: it joins as any station does, and presents its token just before its
    // hello once it has read the server's closed form.
    fakes::FakeConnection& comeBack(std::string label, std::string_view name,
                                    const std::string& token, std::string address = "10.0.0.1") {
        fakes::FakeConnection& connection = server.accept(std::move(label), std::move(address));
        server.deliver(connection, encodeClosedMessage("AddUser", name));
        server.deliver(connection, encodeTablelinkMessage("resume", {token}) + hello());
        // The pauses after the list it reads while its join waits, its join's list and the game
        // master's rights.
        timer.advance(kSendPause * 3);
        return connection;
    }
    static bool received(const fakes::FakeConnection& connection, std::string_view bytes) {
        for (const std::string& write : connection.writes()) {
            if (write.find(bytes) != std::string::npos)
                return true;
        }
        return false;
    }

    FixedDiceSource dice{{3, 4}};
    fakes::FakeConnection* bob = nullptr;
};

TEST_F(ServerHistory, ALateTablelinkJoinerGetsThePublicLinesOnlyAndAnUnmodifiedOneNothingNew) {
    station.sendChatLine("welcome");
    server.deliver(*bob, encodeClosedMessage("Message", "Bob : S2D6"));     // secret: GM and Bob
    server.deliver(*bob, encodeClosedMessage("Message", "Bob : @GM psst")); // a whisper
    server.deliver(*bob, encodeClosedMessage("Message", "Bob : hi all"));

    fakes::FakeConnection& alice = joinTablelink("8", "Alice");
    EXPECT_EQ(tablelinkReceived(alice),
              (Rows{"hello:1", "history:GM : welcome", "history:Bob : hi all", "history-end",
                    "token:" + tokenOf(alice).value_or("?")}));

    fakes::FakeConnection& carol = server.accept("9");
    server.deliver(carol, encodeClosedMessage("AddUser", "Carol"));
    timer.advance(kSendPause);
    EXPECT_TRUE(tablelinkReceived(carol).empty());
    EXPECT_TRUE(tablelinkReceived(*bob).empty());
    // Alice's history is no chat line for anyone: what the others received is as it was.
    for (const std::string& write : carol.writes())
        EXPECT_EQ(write.find("welcome"), std::string::npos) << write;
}

TEST_F(ServerHistory, AStationThatComesBackKeepsItsNameAndGetsWhatItMissedOnce) {
    fakes::FakeConnection& alice = joinTablelink("8", "Alice");
    const std::string token = tokenOf(alice).value();
    server.closeConnection(alice);
    ASSERT_EQ(userList(), (Rows{"GM", "Bob"}));

    // Meanwhile a newcomer may not take the name, and three lines are said, one whispered to it.
    fakes::FakeConnection& other = server.accept("9", "10.0.0.9");
    server.deliver(other, encodeClosedMessage("AddUser", "Alice"));
    EXPECT_EQ(userList(), (Rows{"GM", "Bob", "Alice (2)"}));
    station.sendChatLine("one");
    station.sendChatLine("@Alice two");
    server.deliver(*bob, encodeClosedMessage("Message", "Bob : @GM not for Alice"));
    server.deliver(*bob, encodeClosedMessage("Message", "Bob : three"));

    fakes::FakeConnection& back = comeBack("10", "Alice", token);
    EXPECT_EQ(userList(), (Rows{"GM", "Bob", "Alice (2)", "Alice"}));
    const Rows got = tablelinkReceived(back);
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(Rows(got.begin(), got.begin() + 5),
              (Rows{"hello:1", "missed:GM : one", "missed:GM : @Alice two", "missed:Bob : three",
                    "missed-end"}));
    // A new token, good for the next drop.
    ASSERT_TRUE(tokenOf(back));
    EXPECT_NE(*tokenOf(back), token);

    // Only the one that did not come back hears why its row bears another name.
    timer.advance(std::chrono::seconds(3));
    const std::string why = "同じ名前の参加者がいるため";
    EXPECT_TRUE(received(other, why));
    EXPECT_FALSE(received(back, why));
}

// Nobody, unmodified stations and the one that comes back included, ever sees it under another
// name: it has no row until its hello shows its token, and then joins once, under its own.
TEST_F(ServerHistory, AStationThatComesBackIsNeverSeenUnderAnotherName) {
    fakes::FakeConnection& alice = joinTablelink("8", "Alice");
    const std::string token = tokenOf(alice).value();
    server.closeConnection(alice);
    const std::size_t bobHadWrites = bob->writes().size();

    fakes::FakeConnection& back = server.accept("9", "10.0.0.1");
    server.deliver(back, encodeClosedMessage("AddUser", "Alice"));
    EXPECT_EQ(userList(), (Rows{"GM", "Bob"}));
    EXPECT_EQ(bob->writes().size(), bobHadWrites) << "nothing to tell the table yet";
    // The list any connection reads before it joins: the closed form a tablelink station waits for.
    EXPECT_TRUE(received(back, encodeClosedMessage("UserList", "GM,Bob")));

    server.deliver(back, encodeTablelinkMessage("resume", {token}) + hello());
    timer.advance(std::chrono::seconds(3));
    EXPECT_EQ(userList(), (Rows{"GM", "Bob", "Alice"}));
    for (const fakes::FakeConnection* connection : {bob, &back}) {
        for (const std::string& write : connection->writes())
            EXPECT_EQ(write.find("(2)"), std::string::npos) << write;
    }
    for (const LogLine& line : state().chatLines())
        EXPECT_EQ(line.text.find("(2)"), std::string::npos) << line.text;
    EXPECT_TRUE(received(back, encodeTablelinkMessage("missed-end", {})));
}

struct HeldJoinCase {
    const char* name;
    // What the station sends after its AddUser, if anything.
    std::optional<std::string> then;
    // An unmodified station says nothing: it joins once the wait is over.
    bool waits;
    bool refused;
};

void PrintTo(const HeldJoinCase& c, std::ostream* os) {
    *os << c.name;
}

class ServerHeldJoin : public ServerHistory, public testing::WithParamInterface<HeldJoinCase> {};

// A station at the address of a seat away that asks for its name and is not that seat joins as a
// newcomer, under another name, and what it said while it waited follows its join.
TEST_P(ServerHeldJoin, ANewcomerAtTheAddressOfASeatAwayJoinsUnderAnotherName) {
    fakes::FakeConnection& alice = joinTablelink("8", "Alice");
    server.closeConnection(alice);

    fakes::FakeConnection& newcomer = server.accept("9", "10.0.0.1");
    server.deliver(newcomer, encodeClosedMessage("AddUser", "Alice"));
    server.deliver(newcomer, encodeClosedMessage("Message", "Alice : early"));
    if (GetParam().then)
        server.deliver(newcomer, *GetParam().then);
    timer.advance(kSendPause);
    EXPECT_EQ(userList().size(), GetParam().waits ? 2u : 3u);
    timer.advance(std::chrono::seconds(2));
    EXPECT_EQ(userList(), (Rows{"GM", "Bob", "Alice (2)"}));
    const Rows log = state().chatLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Alice (2) : early"), log.end());
    EXPECT_TRUE(received(newcomer, "同じ名前の参加者がいるため"));
    const Rows got = tablelinkReceived(newcomer);
    EXPECT_EQ(std::find(got.begin(), got.end(), "resume-refused") != got.end(), GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerHeldJoin,
    testing::Values(HeldJoinCase{"Unmodified", std::nullopt, true, false},
                    HeldJoinCase{"HelloWithoutToken", hello(), false, false},
                    HeldJoinCase{"WrongToken",
                                 encodeTablelinkMessage("resume", {std::string(32, 'a')}) + hello(),
                                 false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Over a link slower than the wait, the station joins under another name first and takes its
// own when its token comes; one whose user chose another name while away keeps that one, and the
// kept name is free again.
TEST_F(ServerHistory, AStationThatComesBackLateOrRenamedEndsUnderTheRightName) {
    fakes::FakeConnection& alice = joinTablelink("8", "Alice");
    const std::string aliceToken = tokenOf(alice).value();
    fakes::FakeConnection& carol = joinTablelink("9", "Carol", "10.0.0.3");
    const std::string carolToken = tokenOf(carol).value();
    server.closeConnection(alice);
    server.closeConnection(carol);
    station.sendChatLine("@Carol for you");

    fakes::FakeConnection& slow = server.accept("10", "10.0.0.1");
    server.deliver(slow, encodeClosedMessage("AddUser", "Alice"));
    timer.advance(std::chrono::seconds(2));
    EXPECT_EQ(userList(), (Rows{"GM", "Bob", "Alice (2)"}));
    server.deliver(slow, encodeTablelinkMessage("resume", {aliceToken}) + hello());
    timer.advance(kSendPause * 3);
    EXPECT_EQ(userList(), (Rows{"GM", "Bob", "Alice"}));

    fakes::FakeConnection& renamed = comeBack("11", "Caroline", carolToken, "10.0.0.3");
    EXPECT_EQ(userList(), (Rows{"GM", "Bob", "Alice", "Caroline"}));
    const Rows got = tablelinkReceived(renamed);
    EXPECT_NE(std::find(got.begin(), got.end(), "missed:GM : @Carol for you"), got.end());
    join("12", "Carol");
    EXPECT_EQ(userList().back(), "Carol");
}

// A station that closes while its join waits leaves nothing behind, and the seat away stays kept.
TEST_F(ServerHistory, AStationThatClosesWhileItsJoinWaitsLeavesNoRow) {
    fakes::FakeConnection& alice = joinTablelink("8", "Alice");
    const std::string token = tokenOf(alice).value();
    server.closeConnection(alice);
    fakes::FakeConnection& gone = server.accept("9", "10.0.0.1");
    server.deliver(gone, encodeClosedMessage("AddUser", "Alice"));
    server.closeConnection(gone);
    timer.advance(std::chrono::seconds(3));
    EXPECT_EQ(userList(), (Rows{"GM", "Bob"}));

    comeBack("10", "Alice", token);
    EXPECT_EQ(userList(), (Rows{"GM", "Bob", "Alice"}));
}

// Said between its join and its token, a line reaches the station once: live, or among what it
// missed when it was meant for the name kept for it.
TEST_F(ServerHistory, LinesBetweenTheJoinAndTheTokenArriveOnce) {
    fakes::FakeConnection& alice = joinTablelink("8", "Alice");
    const std::string token = tokenOf(alice).value();
    server.closeConnection(alice);
    fakes::FakeConnection& back = server.accept("9", "10.0.0.1");
    server.deliver(back, encodeClosedMessage("AddUser", "Alice"));
    station.sendChatLine("live");
    station.sendChatLine("@Alice kept for you");
    server.deliver(back, encodeTablelinkMessage("resume", {token}) + hello());
    timer.advance(kSendPause);

    const Rows got = tablelinkReceived(back);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(Rows(got.begin(), got.begin() + 3),
              (Rows{"hello:1", "missed:GM : @Alice kept for you", "missed-end"}));
    EXPECT_TRUE(received(back, encodeClosedMessage("Message", "GM : live")));
    EXPECT_EQ(userList().back(), "Alice");
}

// The game master that drops while the serving station holds the role for it gets the role back,
// and what the role read meanwhile: the secret roll and a whisper to the game master, not a
// whisper between others.
TEST_F(ServerHistory, AGameMasterThatComesBackTakesTheRoleAndWhatTheRoleRead) {
    fakes::FakeConnection& alice = joinTablelink("8", "Alice");
    const std::string token = tokenOf(alice).value();
    station.pickGameMaster(2);
    timer.advance(kSendPause);
    server.closeConnection(alice);
    ASSERT_EQ(state().gmIndex(), 0);

    server.deliver(*bob, encodeClosedMessage("Message", "Bob : S2D6"));
    server.deliver(*bob, encodeClosedMessage("Message", "Bob : @GM hm"));
    station.sendChatLine("@Bob between us");

    fakes::FakeConnection& back = comeBack("10", "Alice", token);
    EXPECT_EQ(state().gmIndex(), 2);
    EXPECT_FALSE(state().gmRights());
    EXPECT_TRUE(received(back, kGmModeTrueRaw));
    EXPECT_TRUE(received(*bob, kGmModeFalseRaw));
    Rows missed;
    for (const std::string& got : tablelinkReceived(back)) {
        if (got.starts_with("missed:"))
            missed.push_back(got.substr(7));
    }
    EXPECT_EQ(missed, (Rows{"Bob : S2D6", "DiceBot : Bob (2D6) ＞ 7[3,4] ＞ 7 [シークレット #1]",
                            "Bob : @GM hm"}));
}

TEST_F(ServerHistory, AGameMasterChosenMeanwhileKeepsTheRole) {
    fakes::FakeConnection& alice = joinTablelink("8", "Alice");
    const std::string token = tokenOf(alice).value();
    station.pickGameMaster(2);
    timer.advance(kSendPause);
    server.closeConnection(alice);
    station.pickGameMaster(1);
    timer.advance(kSendPause);
    server.deliver(*bob, encodeClosedMessage("Message", "Bob : S2D6"));

    fakes::FakeConnection& back = comeBack("10", "Alice", token);
    EXPECT_EQ(state().gmIndex(), 1);
    EXPECT_FALSE(received(back, kGmModeTrueRaw));
    for (const std::string& got : tablelinkReceived(back))
        EXPECT_EQ(got.find("2D6"), std::string::npos) << got;
}

// The serving station's own log shows a line to a station away as the whisper it is.
TEST_F(ServerHistory, AWhisperToAStationAwayIsOneInTheServersLog) {
    fakes::FakeConnection& alice = joinTablelink("8", "Alice");
    server.closeConnection(alice);
    station.sendChatLine("@Alice while you were gone");
    EXPECT_EQ(state().chatLines().back().text, "GM : @Alice while you were gone");
    EXPECT_EQ(state().chatLines().back().whisperTo, "Alice");
}

struct RefusedCase {
    const char* name;
    const char* address;
    bool usedBefore;
    const char* asks;
    const char* joinsAs;
};

class ServerResumeRefused : public ServerHistory,
                            public testing::WithParamInterface<RefusedCase> {};

// A refused station joins as a newcomer: the name kept for the one away stays kept.
TEST_P(ServerResumeRefused, JoinsAsANewcomer) {
    fakes::FakeConnection& alice = joinTablelink("8", "Alice");
    const std::string token = tokenOf(alice).value();
    server.closeConnection(alice);
    if (GetParam().usedBefore) {
        server.closeConnection(comeBack("9", "Alice", token));
    }
    station.sendChatLine("said meanwhile");

    fakes::FakeConnection& thief = comeBack("10", GetParam().asks, token, GetParam().address);
    const Rows got = tablelinkReceived(thief);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[1], "resume-refused");
    EXPECT_EQ(userList().back(), GetParam().joinsAs);
    for (const std::string& one : got)
        EXPECT_FALSE(one.starts_with("missed")) << one;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerResumeRefused,
    testing::Values(RefusedCase{"FromAnotherAddress", "10.0.0.2", false, "Mallory", "Mallory"},
                    RefusedCase{"FromAnotherAddressUnderTheName", "10.0.0.2", false, "Alice",
                                "Alice (2)"},
                    RefusedCase{"UsedOnceAlready", "10.0.0.1", true, "Alice", "Alice (2)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerHistory, ATokenExpiresAfterTenMinutesAndWithTheTable) {
    fakes::FakeConnection& alice = joinTablelink("8", "Alice");
    const std::string token = tokenOf(alice).value();
    server.closeConnection(alice);
    timer.advance(std::chrono::minutes(10));
    fakes::FakeConnection& late = comeBack("9", "Alice", token);
    EXPECT_EQ(tablelinkReceived(late).at(1), "resume-refused");
    EXPECT_EQ(userList().back(), "Alice") << "the name is free again";

    const std::string second = tokenOf(late).value();
    server.closeConnection(late);
    station.leave();
    station.openServer(2000);
    fakes::FakeConnection& again = comeBack("10", "Alice", second);
    EXPECT_EQ(tablelinkReceived(again).at(1), "resume-refused");
}

// A flood of long lines costs the history no more than its bound; the newest lines stay.
TEST(TableHistoryBound, ManyLongLinesKeepWithinTheBytesAndTheNewestStay) {
    TableHistory history;
    for (int i = 0; i < 150; ++i)
        history.add(std::to_string(i) + std::string(60'000, 'x'), DiceAudience::everyone());
    EXPECT_LE(history.bytes(), TableHistory::MaxBytes);
    EXPECT_GT(history.bytes(), TableHistory::MaxBytes - 60'100);
    const auto kept = history.publicBefore(history.next());
    ASSERT_EQ(kept.size(), history.lineCount());
    EXPECT_TRUE(kept.back().text.starts_with("149x"));
    EXPECT_FALSE(kept.front().text.starts_with("0x"));
}

} // namespace
} // namespace tablelink
