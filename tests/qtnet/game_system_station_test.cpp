// A table's game system on the real socket layer: the serving station rolls its commands for a
// raw peer and a tablelink client alike, tells every newcomer which system it plays, tells the
// table when it changes, and answers "help" to the one who asked.
#include "serving_table.h"

#include "core/dice/game_systems.h"
#include "core/wire/closed_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tablelink::test {
namespace {

using Lines = std::vector<std::string>;

long countOf(const Lines& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

const std::string kSeventh = "DiceBot : ゲームシステム: 新クトゥルフ神話TRPG (Cthulhu7th)";
const std::string kDoubleCross = "DiceBot : ゲームシステム: ダブルクロス2nd,3rd (DoubleCross)";

class GameSystemStation : public ServingTable {
protected:
    GameSystemStation() : ServingTable({4, 1, 9, 3, 8}) { clients.push_back(&client); }

    void SetUp() override {
        gm.station().chooseGameSystem(findGameSystem("Cthulhu7th"));
        ServingTable::SetUp();
    }

    std::string clientSystem() {
        return client.with([](TestStation& s) {
            const GameSystem* system = s.state().gameSystem();
            return system ? std::string(system->id()) : std::string("none");
        });
    }

    StationThread client;
};

TEST_F(GameSystemStation, RollsTheSystemsCommandsAnnouncesItToNewcomersAndChangesMidTable) {
    EXPECT_EQ(gm.state().chatLog(), Lines{kSeventh});
    RawPeer& alice = join("Alice");
    // After the participant list and the game master, to the newcomer.
    ASSERT_TRUE(waitUntil([&] { return holds(chatLinesIn(alice.received()), kSeventh); }));
    EXPECT_LT(alice.received().find("GMUser"), alice.received().find("Message"));
    client.with([&](TestStation& s) {
        s.station().setOwnUserName("Carol");
        s.station().openClient("127.0.0.1", port);
    });
    ASSERT_TRUE(waitUntil([&] { return clientSystem() == "Cthulhu7th"; }));
    // Only the newcomer hears it again.
    EXPECT_EQ(countOf(chatLinesIn(alice.received()), kSeventh), 1);

    alice.send(encodeClosedMessage("Message", "Alice : CC(1)<=53 目星"));
    ASSERT_TRUE(everyoneHas(
        "DiceBot : Alice (1D100<=53) ボーナス・ペナルティダイス[1] ＞ 49, 19 ＞ 19 ＞ ハード成功"));

    gm.station().chooseGameSystem(findGameSystem("DoubleCross"));
    ASSERT_TRUE(everyoneHas(kDoubleCross));
    EXPECT_TRUE(waitUntil([&] { return clientSystem() == "DoubleCross"; }));
    alice.send(encodeClosedMessage("Message", "Alice : 2DX"));
    ASSERT_TRUE(everyoneHas("DiceBot : Alice (2DX10) ＞ 8[3,8] ＞ 8"));

    RawPeer& bob = join("Bob");
    ASSERT_TRUE(waitUntil([&] { return holds(chatLinesIn(bob.received()), kDoubleCross); }));
    EXPECT_FALSE(holds(chatLinesIn(bob.received()), kSeventh));
}

TEST_F(GameSystemStation, HelpAnswersTheOneWhoAskedOnly) {
    RawPeer& alice = join("Alice");
    RawPeer& bob = join("Bob");
    alice.send(encodeClosedMessage("Message", "Alice : ヘルプ"));
    const std::string first = "DiceBot : 新クトゥルフ神話TRPG (Cthulhu7th) のダイスコマンド";
    ASSERT_TRUE(waitUntil([&] { return holds(chatLinesIn(alice.received()), first); }));
    // The typed line is chat for everyone; its answer reached nobody else.
    bob.send(encodeClosedMessage("Message", "Bob : sentinel"));
    ASSERT_TRUE(waitUntil([&] { return holds(chatLinesIn(alice.received()), "Bob : sentinel"); }));
    ASSERT_TRUE(waitUntil([&] { return holds(chatLinesIn(bob.received()), "Bob : sentinel"); }));
    EXPECT_TRUE(holds(chatLinesIn(bob.received()), "Alice : ヘルプ"));
    EXPECT_FALSE(holds(chatLinesIn(bob.received()), first));
    EXPECT_FALSE(holds(gm.state().chatLog(), first));

    gm.station().sendChatLine("help");
    const auto& lines = gm.state().chatLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const LogLine& line) {
        return line.kind == LogLineKind::Notice && "DiceBot : " + line.text == first;
    }));
    bob.send(encodeClosedMessage("Message", "Bob : sentinel 2"));
    ASSERT_TRUE(
        waitUntil([&] { return holds(chatLinesIn(alice.received()), "Bob : sentinel 2"); }));
    EXPECT_EQ(countOf(chatLinesIn(alice.received()), first), 1);
}

} // namespace
} // namespace tablelink::test
