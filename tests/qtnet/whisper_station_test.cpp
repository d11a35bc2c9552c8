// Whispers and tabs on the real socket layer: a whisper reaches only the bytes of its sender's
// and its addressee's connections (and the game master's when the table says so), whatever
// station receives it; the table's tabs reach a newcomer.
#include "serving_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tablelink::test {
namespace {

using Lines = std::vector<std::string>;

bool holdsPart(const Lines& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != line.npos; });
}

// The serving station "GM" with Alice, Bob and Carol as unmodified peers and Dave as a tablelink
// station on a thread of its own.
class WhisperStation : public ServingTable {
protected:
    WhisperStation() : ServingTable(std::vector<int>(100, 4)) { clients.push_back(&dave); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ServingTable::SetUp());
        alice = &join("Alice");
        bob = &join("Bob");
        carol = &join("Carol");
        dave.with([&](TestStation& s) {
            s.station().setOwnUserName("Dave");
            s.station().openClient("127.0.0.1", port);
        });
        ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 5; }));
    }

    // Once every station holds a public line from Alice, what was sent before has been handled.
    void sentinel() {
        const std::string line = "Alice : sentinel " + std::to_string(++sentinels);
        say(*alice, line);
        ASSERT_TRUE(everyoneHas(line));
    }
    Lines linesOf(RawPeer& peer) { return chatLinesIn(peer.received()); }

    StationThread dave;
    RawPeer* alice = nullptr;
    RawPeer* bob = nullptr;
    RawPeer* carol = nullptr;
    int sentinels = 0;
};

TEST_F(WhisperStation, AWhisperReachesOnlyItsSenderAndAddressee) {
    const std::string whisper = "Alice : @Bob meet me at the door";
    say(*alice, whisper);
    sentinel();
    EXPECT_TRUE(holds(linesOf(*alice), whisper));
    EXPECT_TRUE(holds(linesOf(*bob), whisper));
    EXPECT_FALSE(holdsPart(linesOf(*carol), "meet me"));
    EXPECT_FALSE(holdsPart(dave.chatLog(), "meet me"));
    EXPECT_FALSE(holdsPart(gm.state().chatLog(), "meet me")); // the game master, setting off
}

TEST_F(WhisperStation, TheGameMasterReceivesWhispersOnlyWithTheSettingOn) {
    gm.station().sendChatLine("/whispers-to-gm on");
    ASSERT_TRUE(waitUntil(
        [&] { return dave.with([](TestStation& s) { return s.state().whispersReachGm(); }); }));
    const std::string whisper = "Alice : @Bob the key is under the mat";
    say(*alice, whisper);
    sentinel();
    EXPECT_TRUE(holds(gm.state().chatLog(), whisper));
    EXPECT_TRUE(holds(linesOf(*bob), whisper));
    EXPECT_FALSE(holdsPart(linesOf(*carol), "the key"));
    EXPECT_FALSE(holdsPart(dave.chatLog(), "the key"));

    gm.station().sendChatLine("/whispers-to-gm off");
    say(*alice, "Alice : @Bob second secret");
    sentinel();
    EXPECT_FALSE(holdsPart(gm.state().chatLog(), "second secret"));
}

TEST_F(WhisperStation, AWhisperToTheGameMasterAndItsDiceStayWithThem) {
    say(*carol, "Carol : [雑談] @GM 2D6 can I sneak?");
    sentinel();
    const std::string result = "DiceBot : [雑談] @GM Carol (2D6) ＞ 8[4,4] ＞ 8";
    EXPECT_TRUE(holds(gm.state().chatLog(), "Carol : [雑談] @GM 2D6 can I sneak?"));
    EXPECT_TRUE(holds(gm.state().chatLog(), result));
    EXPECT_TRUE(holds(linesOf(*carol), result));
    for (RawPeer* bystander : {alice, bob})
        EXPECT_FALSE(holdsPart(linesOf(*bystander), "sneak") ||
                     holdsPart(linesOf(*bystander), "(2D6)"));
    EXPECT_FALSE(holdsPart(dave.chatLog(), "(2D6)"));
}

TEST_F(WhisperStation, ASecretRollInAWhisperReachesTheRollerTheAddresseeAndTheGameMasterOnly) {
    say(*alice, "Alice : @Bob S1D6");
    sentinel();
    const std::string result = "DiceBot : @Bob Alice (1D6) ＞ 4";
    for (const Lines& seen : {linesOf(*alice), linesOf(*bob), gm.state().chatLog()})
        EXPECT_TRUE(holdsPart(seen, result)) << "missing at a station that may see it";
    EXPECT_FALSE(holdsPart(linesOf(*carol), "1D6") || holdsPart(linesOf(*carol), "シークレット"));
    EXPECT_FALSE(holdsPart(dave.chatLog(), "1D6") || holdsPart(dave.chatLog(), "シークレット"));
}

TEST_F(WhisperStation, AWhisperToNobodyAtTheTableSendsNothingAndTellsTheSender) {
    say(*alice, "Alice : @Zed hello?");
    sentinel();
    EXPECT_TRUE(holdsPart(linesOf(*alice), "秘話の相手がいません: Zed"));
    for (RawPeer* other : {bob, carol})
        EXPECT_FALSE(holdsPart(linesOf(*other), "hello?"));
    EXPECT_FALSE(holdsPart(gm.state().chatLog(), "hello?"));

    // Bob leaves; a whisper to him now names nobody.
    std::erase_if(peers, [&](const auto& p) { return p.get() == bob; });
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 4; }));
    say(*alice, "Alice : @Bob are you there?");
    sentinel();
    EXPECT_TRUE(holdsPart(linesOf(*alice), "秘話の相手がいません: Bob"));
    EXPECT_FALSE(holdsPart(linesOf(*carol), "are you there"));
}

TEST_F(WhisperStation, TheGameMastersTabsReachEveryoneAndANewcomer) {
    gm.station().sendChatLine("/tabs メイン,雑談,情報");
    const std::string announced = "DiceBot : タブ: メイン / 雑談 / 情報";
    ASSERT_TRUE(waitUntil([&] { return holds(linesOf(*carol), announced); }));
    ASSERT_TRUE(waitUntil([&] {
        return dave.with([](TestStation& s) { return s.state().tabs().names().size() == 3; });
    }));
    EXPECT_FALSE(holdsPart(linesOf(*carol), "/tabs"));

    RawPeer& erin = join("Erin");
    ASSERT_TRUE(waitUntil([&] { return holds(linesOf(erin), announced); }));

    // Only the game master changes them: anyone else's "/tabs" is a chat line like any other.
    say(*alice, "Alice : /tabs a,b");
    sentinel();
    EXPECT_TRUE(holds(linesOf(*carol), "Alice : /tabs a,b"));
    EXPECT_EQ(gm.state().tabs().names().size(), 3u);
}

} // namespace
} // namespace tablelink::test
