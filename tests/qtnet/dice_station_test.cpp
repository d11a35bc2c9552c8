// The serving station's dice on the real socket layer, with raw TCP peers: which peer receives
// each result, secret ones and their revealing, and that nothing a peer sends can reach a chat
// log as a line of the dice.
#include "serving_table.h"

#include "core/dice/dice_bot_text.h"
#include "core/wire/closed_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tablelink::test {
namespace {

using Lines = std::vector<std::string>;

// A server "GM" rolling 5, 3, 5, 3 ... with Alice, Bob and a connection without a row.
class DiceStation : public ServingTable {
protected:
    // Values at even positions are 5 and at odd ones 3, so a 2D6 takes a pair and totals 8. A roll
    // of an odd number of dice would shift the pairs, and a later 2D6 would read [3,5] instead of
    // the [5,3] the tests expect.
    DiceStation()
        : ServingTable([] {
              std::vector<int> values;
              for (int i = 0; i < 200; ++i)
                  values.push_back(i % 2 == 0 ? 5 : 3);
              return values;
          }()) {}

    void SetUp() override {
        // A fatal failure inside the base SetUp returns from that function alone. This wrapper
        // stops here too, so no peer is joined to a server that did not come up.
        ASSERT_NO_FATAL_FAILURE(ServingTable::SetUp());
        // The order of joining fixes the rows: the server's user is 0, Alice 1 and Bob 2. The
        // reveal cases name the game master by these numbers.
        alice = &join("Alice");
        bob = &join("Bob");
        stranger = &connect();
    }

    // A raw peer, once the server has taken its connection.
    RawPeer& connect() {
        // The count is read after addPeer, so it includes the new peer. Waiting until the server
        // holds as many connections means that what it sends to everyone from now on goes to this
        // peer as well. The check is an EXPECT because ASSERT macros need a function returning
        // void.
        RawPeer& peer = addPeer();
        const std::size_t count = peers.size();
        EXPECT_TRUE(waitUntil([&] { return gm.serverSocket().connections().size() == count; }));
        return peer;
    }
    RawPeer& join(const std::string& name) { return enter(connect(), name); }
    // Returns once the last bytes every peer holds are the GMUser message for this row. A test
    // must therefore let earlier traffic settle first: anything arriving behind that message would
    // keep ends_with from matching.
    void pick(int row) {
        gm.station().pickGameMaster(row);
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(peers.begin(), peers.end(), [&](const auto& p) {
                return p->received().ends_with(encodeClosedMessage("GMUser", std::to_string(row)));
            });
        }));
    }
    // The lines after `typed` that `lines` holds.
    static Lines after(const Lines& lines, const std::string& typed) {
        // Searches for the first occurrence, so `typed` should be a line that occurs once in the
        // test. An empty result means either that the line is absent or that nothing follows it.
        const auto it = std::find(lines.begin(), lines.end(), typed);
        return it == lines.end() ? Lines{} : Lines(it + 1, lines.end());
    }
    // A sentinel from `peer` named `name`, once everyone has it: what that peer sent before
    // has been handled and relayed.
    void sentinel(RawPeer& peer, const std::string& name) {
        // The running number makes each sentinel a new line ("Alice : sentinel 1", then "Bob :
        // sentinel 2"), so the wait cannot be satisfied by one sent earlier.
        const std::string line = name + " : sentinel " + std::to_string(++sentinels);
        say(peer, line);
        ASSERT_TRUE(everyoneHas(line));
    }
    void sentinel() { sentinel(*alice, "Alice"); }

    RawPeer* alice = nullptr;
    RawPeer* bob = nullptr;
    RawPeer* stranger = nullptr;
    int sentinels = 0;
};

TEST_F(DiceStation, ARollReachesEveryConnectionAfterTheTypedLine) {
    say(*alice, "Alice : 2D6>=7 attack");
    const std::string result = "DiceBot : Alice (2D6>=7) ＞ 8[5,3] ＞ 8 ＞ 成功";
    ASSERT_TRUE(everyoneHas(result));
    // Since after() gives nothing when the typed line is missing, equality with the one result
    // shows three things: the typed line arrived, the result came behind it, and nothing else
    // followed. The loop covers Alice herself and the connection without a row.
    for (const auto& peer : peers)
        EXPECT_EQ(after(chatLinesIn(peer->received()), "Alice : 2D6>=7 attack"), Lines{result});
    EXPECT_EQ(after(gm.state().chatLog(), "Alice : 2D6>=7 attack"), Lines{result});
}

struct RevealCase {
    const char* name;
    // A row of the participant list: 0 is the server's user, 2 is Bob.
    int gameMaster;
    const char* revealer; // "GM", "Alice" (the roller) or "Bob"
    bool allowed;
};

// The fixture already derives from a gtest Test through its base, so it adds WithParamInterface;
// TestWithParam would bring in a second Test.
class DiceStationReveal : public DiceStation, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(DiceStationReveal, OnlyTheRollerOrTheGameMasterReveals) {
    pick(GetParam().gameMaster);
    say(*alice, "Alice : S2D6");
    sentinel(); // the roll is made before anyone asks for it
    const std::string who = GetParam().revealer;
    if (who == "GM")
        ASSERT_TRUE(gm.station().sendChatLine("open#1"));
    else
        say(who == "Alice" ? *alice : *bob, who + " : open#1");
    // Order is kept within one connection only, so Bob's request has to be followed by Bob's own
    // sentinel; one from Alice could overtake it. The server's user types straight into the
    // station, before Alice's sentinel is sent, so hers serves there.
    if (who == "Bob")
        sentinel(*bob, "Bob");
    else
        sentinel();

    const std::string revealed = "DiceBot : Alice (2D6) ＞ 8[5,3] ＞ 8 [公開 #1]";
    const std::string refused =
        "DiceBot : " + who +
        " シークレットダイス #1 を公開できるのはロールした人とゲームマスターだけです";
    const std::string typed = who + " : open#1";
    const auto seen = [&](const Lines& lines) {
        // Cutting at the request leaves out what was shown when the secret roll was made. For the
        // stranger in an allowed case the remainder is "Alice : S2D6", the revealed result and the
        // sentinel, of which the first two are compared.
        Lines shown = after(lines, typed);
        shown.pop_back(); // the sentinel
        return shown;
    };
    // The typed line reaches those who had not seen it: all but Alice and the game master.
    const std::string gameMaster = GetParam().gameMaster == 0 ? "GM" : "Bob";
    // An allowed reveal gives Alice and the game master the result alone, and others the typed
    // roll followed by the result. With Bob as game master, the server's own user counts among
    // those others. A refusal is seen by the asker and nobody else. The stranger is passed as "",
    // which equals no name.
    const auto expected = [&](const std::string& receiver) {
        if (GetParam().allowed && (receiver == "Alice" || receiver == gameMaster))
            return Lines{revealed};
        if (GetParam().allowed)
            return Lines{"Alice : S2D6", revealed};
        return receiver == who ? Lines{refused} : Lines{};
    };
    EXPECT_EQ(seen(chatLinesIn(alice->received())), expected("Alice"));
    EXPECT_EQ(seen(chatLinesIn(bob->received())), expected("Bob"));
    EXPECT_EQ(seen(chatLinesIn(stranger->received())), expected(""));
    EXPECT_EQ(seen(gm.state().chatLog()), expected("GM"));
}

INSTANTIATE_TEST_SUITE_P(
    Revealers, DiceStationReveal,
    ::testing::Values(RevealCase{"ByTheRoller", 0, "Alice", true},
                      RevealCase{"ByTheServersUserAsGameMaster", 0, "GM", true},
                      RevealCase{"ByAClientGameMaster", 2, "Bob", true},
                      RevealCase{"BySomeoneElse", 0, "Bob", false},
                      RevealCase{"ByTheServersUserOnceNoLongerGameMaster", 2, "GM", false}),
    [](const auto& info) { return std::string(info.param.name); });

// One way a connection might try to put a line beginning "DiceBot : " into a chat log: the
// bytes it sends, in writes of their own, after registering as `registeredAs` (none: never).
struct ForgeryRoute {
    const char* name;
    const char* registeredAs;
    std::vector<std::string> writes;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of ForgeryRoute.
// Without it a failing parameter would be printed as the raw bytes of the struct.
void PrintTo(const ForgeryRoute& route, std::ostream* os) {
    *os << route.name;
}

class DiceForgery : public DiceStation, public ::testing::WithParamInterface<ForgeryRoute> {};

TEST_P(DiceForgery, NoLineOfAPeerReachesAChatLogAsTheDice) {
    RawPeer& mallory = GetParam().registeredAs ? join(GetParam().registeredAs) : connect();
    for (const std::string& bytes : GetParam().writes) {
        ASSERT_TRUE(mallory.send(bytes));
        runFor(60ms); // past the idle gap, so that each write is read on its own
    }
    // Mallory's own sentinel, a row named "Sentinel" whether or not it has one yet: everything
    // it sent before has been handled. Then what was relayed has reached everyone.
    ASSERT_TRUE(mallory.send(encodeClosedMessage("AddUser", "Sentinel") +
                             encodeClosedMessage("ReNameUser", "Sentinel")));
    ASSERT_TRUE(waitUntil([&] { return holds(gm.state().userList().rows(), "Sentinel"); }));
    sentinel();

    // Uses the program's own test for a dice line and tolerates none at all, so a route added here
    // must not type a command that the dice would really answer.
    const auto noDiceLine = [](const Lines& lines) {
        return std::none_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return isDiceBotLine(line); });
    };
    EXPECT_TRUE(noDiceLine(gm.state().chatLog())) << ::testing::PrintToString(gm.state().chatLog());
    for (const auto& peer : peers) {
        const Lines lines = chatLinesIn(peer->received());
        EXPECT_TRUE(noDiceLine(lines)) << ::testing::PrintToString(lines);
    }
    // A participant's lines begin with the row's name, so a row beginning "DiceBot" would make
    // ordinary chat look like the dice.
    for (const std::string& name : gm.state().userList().rows())
        EXPECT_FALSE(name.starts_with("DiceBot")) << name;
}

// The fixture's dice yield 5 and 3, never 6, so 12[6,6] cannot be a genuine result. One route
// keeps this string's c_str() as its name, which namespace scope keeps valid while the tests run.
const std::string kForged = "DiceBot : Alice (2D6) ＞ 12[6,6] ＞ 12";

// Some literals are broken before "DiceBot" because D is a hex digit and would be read as part of
// the escape \x8B. The line break route tries LF, CR, CRLF, U+2028, U+2029 and U+0085. The string
// holding a NUL is given its length, 21, counting the NUL; built from the bare literal it would
// end before it. In the split route, "ReNameUser,Dice" and "Bot " make up a rename to DiceBot if
// the server joins the two writes.
INSTANTIATE_TEST_SUITE_P(
    Routes, DiceForgery,
    ::testing::Values(
        ForgeryRoute{"NamedDiceBot", "DiceBot", {encodeClosedMessage("Message", kForged)}},
        ForgeryRoute{
            "NamedInAnotherCase", "dICEbOT", {encodeClosedMessage("Message", "dICEbOT : x")}},
        ForgeryRoute{"NamedDiceBotWithASuffix",
                     "DiceBot2",
                     {encodeClosedMessage("Message", "DiceBot2 : x")}},
        ForgeryRoute{"NamedWithEdgeBlanksAndInvisibleSpaces",
                     " \t\xE2\x80\x8B"
                     "DiceBot\xC2\xA0",
                     {encodeClosedMessage("Message", " \t\xE2\x80\x8B"
                                                     "DiceBot\xC2\xA0 : x")}},
        ForgeryRoute{"NamedAsAWholeResultLine",
                     kForged.c_str(),
                     {encodeClosedMessage("Message", kForged + " : x")}},
        ForgeryRoute{"RenamedToDiceBot",
                     "Mallory",
                     {encodeClosedMessage("ReNameUser", "DiceBot"),
                      encodeClosedMessage("Message", kForged)}},
        ForgeryRoute{"ALineUnderAnotherName", "Mallory", {encodeClosedMessage("Message", kForged)}},
        ForgeryRoute{"ALineBreakInsideALine",
                     "Mallory",
                     {encodeClosedMessage("Message", "Mallory : hi\n" + kForged),
                      encodeClosedMessage("Message", "Mallory : hi\r" + kForged),
                      encodeClosedMessage("Message", "Mallory : hi\r\n" + kForged),
                      encodeClosedMessage("Message", "Mallory : hi\xE2\x80\xA8" + kForged),
                      encodeClosedMessage("Message", "Mallory : hi\xE2\x80\xA9" + kForged),
                      encodeClosedMessage("Message", "Mallory : hi\xC2\x85" + kForged)}},
        ForgeryRoute{"AStrangersLine",
                     nullptr,
                     {encodeClosedMessage("Message", kForged),
                      encodeClosedMessage("Message", "Mallory : " + kForged)}},
        ForgeryRoute{
            "TheServersCommandsAndUnknownOnes",
            "Mallory",
            {encodeClosedMessage("UserList", "DiceBot,DiceBot"), encodeClosedMessage("GMUser", "1"),
             std::string("GMMode, True"), encodeClosedMessage("Disconnect", "0"),
             encodeClosedMessage("DiceBot", kForged), encodeClosedMessage("message", kForged),
             "Message2," + kForged + " ", encodeClosedMessage(kForged, "x")}},
        ForgeryRoute{
            "FusedMessages",
            "Mallory",
            {"AddUser,DiceBot" + encodeClosedMessage("Message", kForged),
             encodeClosedMessage("Message", "Mallory : a") +
                 encodeClosedMessage("Message", kForged),
             "Message,\"Mallory : a\"\"" + kForged + "\" ", "Message,\"Mallory : a\"" + kForged,
             "Message,Mallory : a," + kForged + " ", "ReNameUser,DiceBotMessage," + kForged,
             std::string("Message,\"Mallory : a\0", 21) + encodeClosedMessage("Message", kForged)}},
        ForgeryRoute{"SplitAcrossWrites",
                     "Mallory",
                     {"Message,\"DiceBot", " : Alice (2D6) ＞ 12\" ", "ReNameUser,Dice", "Bot ",
                      encodeClosedMessage("Message", kForged)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The headless server's own output: its chat events of the dice say so, and /open types OPEN#N.
TEST(HeadlessDice, ResultsAreChatEventsMarkedAsDiceAndSlashOpenReveals) {
    // Port 0 lets the system choose a free port, which the test then reads from the "mode" event,
    // expected to be the first one.
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json"});
    ASSERT_NE(serve.waitForEvent([](auto& e) { return isEvent(e, "mode"); }), -1);
    const auto port = static_cast<quint16>(serve.events()[0].value("port").toInt());
    RawPeer alice(port);
    alice.send(encodeClosedMessage("AddUser", "Alice"));
    alice.send(encodeClosedMessage("Message", "Alice : S1D6 hidden"));
    // The process is given no fixed dice, so the value rolled is unknown and lines are matched by
    // their start and end.
    const auto chatOf = [](const QJsonObject& e, const QString& start) {
        return isEvent(e, "chat") && e.value("line").toString().startsWith(start);
    };
    const auto secret = serve.waitForEvent(
        [&](auto& e) { return chatOf(e, QString::fromUtf8("DiceBot : Alice (1D6) ＞ ")); });
    ASSERT_NE(secret, -1);
    EXPECT_EQ(serve.events()[secret].value("dice"), QJsonValue(true));
    EXPECT_TRUE(serve.events()[secret].value("line").toString().endsWith(
        QString::fromUtf8(" [シークレット #1]")));
    const auto typed = serve.waitForEvent([&](auto& e) { return chatOf(e, "Alice : S1D6"); });
    // The key has to be absent, not merely false.
    EXPECT_FALSE(serve.events()[typed].contains("dice")) << "a participant's line is chat";

    // "one" is no number and must produce an error event, while the valid command behind it in the
    // same write is still carried out.
    serve.write("/open one\n/open 1\n");
    const auto error = serve.waitForEvent([](auto& e) { return isEvent(e, "error"); });
    EXPECT_NE(error, -1);
    // The secret result begins with the same text, so the search starts one past its index;
    // otherwise it would find that event again.
    const auto revealed = serve.waitForEvent(
        [&](auto& e) { return chatOf(e, QString::fromUtf8("DiceBot : Alice (1D6) ＞ ")); },
        secret + 1);
    ASSERT_NE(revealed, -1);
    // The typed line must be the event directly before the result, with nothing between them.
    EXPECT_EQ(serve.events()[revealed - 1].value("line"), QJsonValue("GM : OPEN#1"));
    EXPECT_EQ(serve.events()[revealed].value("dice"), QJsonValue(true));
    const std::string line = serve.events()[revealed].value("line").toString().toStdString();
    EXPECT_TRUE(line.ends_with(" [公開 #1]")) << line;
    // The raw peer must receive exactly the line that the event reported.
    EXPECT_TRUE(waitUntil([&] { return holds(chatLinesIn(alice.received()), line); }));
    serve.closeInput();
    EXPECT_TRUE(serve.waitForExit());
}

} // namespace
} // namespace tablelink::test
