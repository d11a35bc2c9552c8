// Secret rolls committed to over loopback, with libcrypto's SHA-256: a tablelink station reads
// the commitment before the roll's line and checks the reveal, also one typed in a tab and one
// it reads in its history; an unmodified peer at the same table reads the lines it always read.
#include "serving_table.h"

#include "core/wire/roll_commitment.h"
#include "doubles/manual_timer.h"
#include "qtnet/libcrypto_sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink::test {
namespace {

using Lines = std::vector<std::string>;

// The GM serves with the tabs メイン and 雑談; Bob and Carol are unmodified peers, Alice a
// tablelink station. The dice roll 3, 4, 6, 6.
class CommitmentStation : public ServingTable {
protected:
    CommitmentStation() : ServingTable({3, 4, 6, 6}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ServingTable::SetUp());
        ASSERT_TRUE(gm.station().sendChatLine("/tabs メイン,雑談"));
        bob = &join("Bob");
        carol = &join("Carol");
        open(alice, "Alice");
    }
    void open(StationThread& station, const std::string& name) {
        const auto rows = gm.state().userList().size() + 1;
        station.with([&](TestStation& s) {
            s.station().setOwnUserName(name);
            s.station().openClient("127.0.0.1", port);
        });
        ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == rows; }));
        // The server knows it for a tablelink station once it has answered its hello.
        ASSERT_TRUE(waitUntil([&] {
            return station.with([](TestStation& s) { return s.station().serverIsTablelink(); });
        }));
        clients.push_back(&station);
    }
    // Alice and Carol read what neither rolled nor is the game master reads.
    bool othersHave(const std::string& line) {
        return waitUntil([&] {
            return holds(alice.chatLog(), line) && holds(chatLinesIn(carol->received()), line);
        });
    }
    static std::vector<LogLine> linesOf(StationThread& station) {
        return station.with([](TestStation& s) {
            const auto& lines = s.state().chatLines();
            return std::vector<LogLine>(lines.begin(), lines.end());
        });
    }
    static const LogLine* find(const std::vector<LogLine>& lines, const std::string& text) {
        for (const LogLine& line : lines) {
            if (line.text == text)
                return &line;
        }
        return nullptr;
    }

    RawPeer* bob = nullptr;
    RawPeer* carol = nullptr;
    StationThread alice;
};

const std::string kTold1 = "DiceBot : Bob (シークレットダイス #1)";
const std::string kTold2 = "DiceBot : Bob (シークレットダイス #2)";
const std::string kRevealed1 = "DiceBot : Bob (2D6) ＞ 7[3,4] ＞ 7 [公開 #1]";
const std::string kRevealed2 = "DiceBot : [雑談] Bob (2D6) ＞ 12[6,6] ＞ 12 [公開 #2]";

TEST_F(CommitmentStation, ARevealIsVerifiedAtTheTablelinkStationsAndARawPeerReadsTodaysLines) {
    say(*bob, "Bob : S2D6");
    say(*bob, "Bob : S2D6");
    ASSERT_TRUE(othersHave(kTold2));
    ASSERT_TRUE(gm.station().sendChatLine("OPEN#1"));
    ASSERT_TRUE(gm.station().sendChatLine("[雑談] OPEN#2"));
    ASSERT_TRUE(everyoneHas(kRevealed2));

    const std::vector<LogLine> lines = linesOf(alice);
    for (const std::string& told : {kTold1, kTold2}) {
        const LogLine* line = find(lines, told);
        ASSERT_NE(line, nullptr) << told;
        ASSERT_NE(line->seal, nullptr) << told;
        EXPECT_TRUE(isCommitmentHex(line->seal->commitment));
        EXPECT_FALSE(line->seal->verified);
    }
    EXPECT_NE(find(lines, kTold1)->seal->commitment, find(lines, kTold2)->seal->commitment);
    for (const std::string& revealed : {kRevealed1, kRevealed2}) {
        const LogLine* line = find(lines, revealed);
        ASSERT_NE(line, nullptr) << revealed;
        ASSERT_NE(line->seal, nullptr) << revealed;
        EXPECT_EQ(line->seal->verified, true) << revealed;
        ASSERT_TRUE(line->seal->proof);
        // What the station was told proves the commitment it read before the roll's line.
        EXPECT_TRUE(provesCommitment(libcryptoSha256(), find(lines, kTold1)->seal->commitment,
                                     find(lines, kRevealed1)->seal->proof->nonce,
                                     find(lines, kRevealed1)->seal->proof->lines));
    }
    // The game master read the results themselves: sealed alike, and verified at the reveal.
    const auto& own = gm.state().chatLines();
    const auto ownLine = [&](const std::string& text) {
        return *std::find_if(own.begin(), own.end(),
                             [&](const LogLine& line) { return line.text == text; });
    };
    ASSERT_NE(ownLine("DiceBot : Bob (2D6) ＞ 7[3,4] ＞ 7 [シークレット #1]").seal, nullptr);
    EXPECT_EQ(ownLine("DiceBot : Bob (2D6) ＞ 7[3,4] ＞ 7 [シークレット #1]").seal->commitment,
              find(lines, kTold1)->seal->commitment);
    EXPECT_EQ(ownLine(kRevealed1).seal->verified, true);

    // Carol reads exactly what an unmodified station always read, no commitment among it.
    EXPECT_EQ(carol->received().find("Tablelink"), std::string::npos);
    const Lines carolLines = chatLinesIn(carol->received());
    const Lines expected{kTold1,       kTold2,     "GM : OPEN#1",
                         "Bob : S2D6", kRevealed1, "GM : [雑談] OPEN#2",
                         "Bob : S2D6", kRevealed2};
    ASSERT_GE(carolLines.size(), expected.size());
    EXPECT_EQ(
        Lines(carolLines.end() - static_cast<std::ptrdiff_t>(expected.size()), carolLines.end()),
        expected);
    EXPECT_EQ(bob->received().find("Tablelink"), std::string::npos);
}

TEST_F(CommitmentStation, AStationThatJoinsAfterTheRevealVerifiesItInItsHistory) {
    say(*bob, "Bob : S2D6");
    ASSERT_TRUE(othersHave(kTold1));
    ASSERT_TRUE(gm.station().sendChatLine("OPEN#1"));
    ASSERT_TRUE(everyoneHas(kRevealed1));

    StationThread dave;
    ASSERT_NO_FATAL_FAILURE(open(dave, "Dave"));
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<LogLine> lines = linesOf(dave);
        return find(lines, kRevealed1) != nullptr;
    }));
    const std::vector<LogLine> lines = linesOf(dave);
    const LogLine* revealed = find(lines, kRevealed1);
    EXPECT_EQ(revealed->origin, LineOrigin::History);
    ASSERT_NE(revealed->seal, nullptr);
    EXPECT_EQ(revealed->seal->verified, true);
    EXPECT_EQ(revealed->seal->commitment, find(linesOf(alice), kTold1)->seal->commitment);
}

// A tablelink station on the test thread that reconnects by itself when its clock is advanced.
struct ResumingClient {
    ResumingClient() { station.setSha256(libcryptoSha256()); }

    QtServerSocket unusedServer;
    QtClientSocket socket;
    fakes::ManualTimer timer;
    fakes::RecordingAlerts alerts;
    Station station{unusedServer, socket, timer, alerts};
};

TEST_F(CommitmentStation, AStationThatComesBackVerifiesTheRollsItMissed) {
    ResumingClient erin;
    erin.station.setOwnUserName("Erin");
    erin.station.setReconnect(true);
    erin.station.openClient("127.0.0.1", port);
    ASSERT_TRUE(waitUntil([&] { return erin.station.holdsResumeToken(); }));
    erin.socket.close(); // the connection drops; the station did not leave
    ASSERT_TRUE(waitUntil([&] { return !holds(gm.state().userList().rows(), "Erin"); }));

    say(*bob, "Bob : S2D6");
    ASSERT_TRUE(othersHave(kTold1));
    ASSERT_TRUE(gm.station().sendChatLine("OPEN#1"));
    ASSERT_TRUE(othersHave(kRevealed1));
    erin.timer.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return holds(erin.station.state().chatLog(), kRevealed1); }));

    const auto& lines = erin.station.state().chatLines();
    const std::vector<LogLine> missed(lines.begin(), lines.end());
    const LogLine* told = find(missed, kTold1);
    const LogLine* revealed = find(missed, kRevealed1);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->origin, LineOrigin::Missed);
    ASSERT_NE(told->seal, nullptr);
    EXPECT_EQ(told->seal->commitment, find(linesOf(alice), kTold1)->seal->commitment);
    ASSERT_NE(revealed->seal, nullptr);
    EXPECT_EQ(revealed->seal->verified, true);
}

// The bytes hashed, as docs/tablelink-exchanges.md gives them: the nonce, then the lines joined
// by line feeds (the digest from Python's hashlib over the same bytes).
TEST(RollCommitment, IsSha256OfTheNonceAndTheRevealedLinesJoinedByLineFeeds) {
    EXPECT_EQ(commitmentOf(libcryptoSha256(), "0123456789abcdef",
                           {"DiceBot : Bob #1 (2D6) ＞ 7[3,4] ＞ 7 [公開 #1]",
                            "DiceBot : Bob #2 (2D6) ＞ 12[6,6] ＞ 12 [公開 #1]"}),
              "fd06f8bbbad43c87836ead9016184ece28cd00966761e34af380f601706836ab");
}

} // namespace
} // namespace tablelink::test
