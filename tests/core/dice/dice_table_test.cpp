/*
 * Checks how DiceTable answers a typed chat line with lines that carry the audience allowed to
 * receive them. Rolls go to everyone and notices to their sender, while a secret roll reaches the
 * roller and the game master in full and the rest as a numbered notice. The table keeps secret
 * results under their numbers, so a later OPEN# line can publish them until newer ones push them
 * out or the table is cleared. The fixture's rolls draw from one fixed sequence, so the result of
 * a command depends on those taken before it.
 */
#include "core/dice/dice_table.h"

#include "core/dice/fixed_dice_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

using Lines = std::vector<DiceTableLine>;

// The server's user GM (seat 0), Alice at seat 7, Bob at seat 8; the game master's seat is
// set per test.
class DiceTableTest : public testing::Test {
protected:
    // Passes the line as chat shows it, "Alice : S1D6", next to the bare typed text; a reveal
    // later repeats the former. The game master is handed over anew on each call, so a test can
    // change it between a roll and its reveal.
    DiceAnswer answer(const DiceSpeaker& speaker, std::string_view typed) {
        return table.take(speaker, speaker.name + " : " + std::string(typed), typed, gameMaster);
    }
    // Drops the audience of the typed line itself, which answer keeps for the tests that need it.
    Lines take(const DiceSpeaker& speaker, std::string_view typed) {
        return answer(speaker, typed).lines;
    }
    // What `seat` receives of `lines`, in order.
    static std::vector<std::string> seen(const Lines& lines, SeatId seat) {
        std::vector<std::string> texts;
        for (const DiceTableLine& line : lines) {
            if (line.audience.includes(seat))
                texts.push_back(line.text);
        }
        return texts;
    }

    // Members are initialized in the order they are declared, so the dice have to stand before the
    // table that is built from them. Two 2D6 rolls take 5,3 and then 2,6, which are both 8.
    FixedDiceSource dice{{5, 3, 2, 6, 1, 4, 6, 6, 1, 1}};
    DiceTable table{dice};
    SeatId gameMaster = kServerSeat;
    const DiceSpeaker host{kServerSeat, "GM"};
    const DiceSpeaker alice{7, "Alice"};
    const DiceSpeaker bob{8, "Bob"};
};

// The last text has the form of the table's own output, which must not set off a roll when it
// comes in as chat.
TEST_F(DiceTableTest, ChatAndUnknownCommandsGiveNothing) {
    for (const char* typed :
         {"hello", "", "2D6x", "OPEN", "DiceBot : Alice (2D6) ＞ 12[6,6] ＞ 12"})
        EXPECT_TRUE(take(alice, typed).empty()) << typed;
    EXPECT_EQ(dice.remaining(), 10u);
}

// The comment after the command is left out of the result. Alice uses up 5 and 3, so the host's
// two dice are 2 and 6.
TEST_F(DiceTableTest, ARollGoesToEveryoneUnderTheRollersName) {
    EXPECT_EQ(
        take(alice, "2D6>=7 attack"),
        (Lines{{"DiceBot : Alice (2D6>=7) ＞ 8[5,3] ＞ 8 ＞ 成功", DiceAudience::everyone()}}));
    EXPECT_EQ(take(host, "x2 1D6"),
              (Lines{{"DiceBot : GM #1 (1D6) ＞ 2", DiceAudience::everyone()},
                     {"DiceBot : GM #2 (1D6) ＞ 6", DiceAudience::everyone()}}));
}

TEST_F(DiceTableTest, ALimitIsANoticeToItsSenderAlone) {
    const Lines lines = take(bob, "201D6");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "DiceBot : Bob ダイスは一度に200個までです");
    EXPECT_TRUE(lines[0].audience.includes(8));
    EXPECT_FALSE(lines[0].audience.includes(7));
    EXPECT_FALSE(lines[0].audience.includes(kServerSeat));
    EXPECT_EQ(dice.remaining(), 10u);
}

struct SecretCase {
    const char* name;
    SeatId gameMaster;
    std::vector<SeatId> fullResult; // the seats that get the result itself
};

class DiceTableSecret : public DiceTableTest, public testing::WithParamInterface<SecretCase> {};

TEST_P(DiceTableSecret, TheResultGoesToTheRollerAndTheGameMasterTheSecretRollLineToTheRest) {
    gameMaster = GetParam().gameMaster;
    const Lines lines = take(alice, "S2D6");
    const std::string full = "DiceBot : Alice (2D6) ＞ 8[5,3] ＞ 8 [シークレット #1]";
    const std::string notice = "DiceBot : Alice (シークレットダイス #1)";
    // Seats 9 and 10 belong to nobody in the fixture, so the notice has to reach seats the table
    // has never heard from.
    for (const SeatId seat : {0, 7, 8, 9, 10}) {
        const bool privileged =
            std::find(GetParam().fullResult.begin(), GetParam().fullResult.end(), seat) !=
            GetParam().fullResult.end();
        // The list has exactly one entry, so no seat gets both the result and the notice, and none
        // is left out.
        EXPECT_EQ(seen(lines, seat), std::vector<std::string>{privileged ? full : notice})
            << "seat '" << seat << "'";
    }
}

// When the roller is also the game master, the server's user is not privileged and gets the notice
// like the others.
INSTANTIATE_TEST_SUITE_P(GameMasters, DiceTableSecret,
                         testing::Values(SecretCase{"ServersUser", 0, {0, 7}},
                                         SecretCase{"AnotherClient", 8, {7, 8}},
                                         SecretCase{"TheRollerItself", 7, {7}}),
                         [](const testing::TestParamInfo<SecretCase>& info) {
                             return info.param.name;
                         });

// Alice's roll takes number 1 and the die 5, so the host's repetition has number 2 on both lines,
// with 3 and 2. The other seats get one notice for the pair.
TEST_F(DiceTableTest, SecretRollsAreNumberedPerTableAndARepetitionSharesOneNumber) {
    take(alice, "S1D6");
    const Lines lines = take(host, "Sx2 1D6 hidden");
    EXPECT_EQ(seen(lines, kServerSeat),
              (std::vector<std::string>{"DiceBot : GM #1 (1D6) ＞ 3 [シークレット #2]",
                                        "DiceBot : GM #2 (1D6) ＞ 2 [シークレット #2]"}));
    EXPECT_EQ(seen(lines, 7), std::vector<std::string>{"DiceBot : GM (シークレットダイス #2)"});

    // Clearing starts the numbers again at 1 but does not rewind the dice: the next value is the
    // fourth, 6.
    table.clear();
    EXPECT_EQ(seen(take(bob, "S1D6"), 8),
              std::vector<std::string>{"DiceBot : Bob (1D6) ＞ 6 [シークレット #1]"});
}

struct RevealCase {
    const char* name;
    SeatId gameMaster;
    DiceSpeaker revealer;
    bool allowed;
};

class DiceTableReveal : public DiceTableTest, public testing::WithParamInterface<RevealCase> {};

TEST_P(DiceTableReveal, TheRollerOrTheCurrentGameMasterRevealsAnyoneElseIsTold) {
    take(alice, "Sx2 2D6>=7");
    // Changed after the roll on purpose of the rows: the right to reveal follows the game master
    // at the time of the reveal, while the typed line skips whoever was game master at the time of
    // the roll.
    gameMaster = GetParam().gameMaster;
    const DiceSpeaker& revealer = GetParam().revealer;
    // The request may be in full-width letters and carry a comment, just like a roll.
    const Lines lines = take(revealer, "ｏｐｅｎ＃１ now");
    if (GetParam().allowed) {
        // The typed line reaches those who had not seen it: all but Alice and GM, the game
        // master when she rolled.
        EXPECT_EQ(lines, (Lines{{"Alice : Sx2 2D6>=7", DiceAudience::allBut({7, kServerSeat})},
                                {"DiceBot : Alice #1 (2D6>=7) ＞ 8[5,3] ＞ 8 ＞ 成功 [公開 #1]",
                                 DiceAudience::everyone()},
                                {"DiceBot : Alice #2 (2D6>=7) ＞ 8[2,6] ＞ 8 ＞ 成功 [公開 #1]",
                                 DiceAudience::everyone()}}));
    } else {
        // A refused request gives one line to the sender alone, so nobody else learns of the
        // attempt from the table.
        EXPECT_EQ(lines, (Lines{{"DiceBot : " + revealer.name +
                                     " シークレットダイス #1 を公開できるのはロールした人とゲーム"
                                     "マスターだけです",
                                 DiceAudience::only({revealer.seat})}}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Revealers, DiceTableReveal,
    testing::Values(RevealCase{"TheRoller", 0, {7, "Alice"}, true},
                    RevealCase{"TheServersUserAsGameMaster", 0, {0, "GM"}, true},
                    RevealCase{"AClientAsGameMaster", 8, {8, "Bob"}, true},
                    RevealCase{"ANewGameMasterWhoNeverSawIt", 9, {9, "Carol"}, true},
                    RevealCase{"AnotherClient", 0, {8, "Bob"}, false},
                    RevealCase{"TheServersUserNoLongerGameMaster", 8, {0, "GM"}, false},
                    RevealCase{"AStrangerSeat", 0, {10, ""}, false}),
    [](const testing::TestParamInfo<RevealCase>& info) { return info.param.name; });

// Numbers begin at 1, so 2 has not been given out yet and 0 never is. The check covers the start
// and the end of the notice and leaves the number between them open.
TEST_F(DiceTableTest, AnUnknownNumberIsANoticeToItsSender) {
    take(alice, "S1D6");
    for (const char* typed : {"OPEN#2", "OPEN#0"}) {
        const Lines lines = take(alice, typed);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].audience, DiceAudience::only({7}));
        EXPECT_TRUE(lines[0].text.starts_with("DiceBot : Alice シークレットダイス #"));
        EXPECT_TRUE(lines[0].text.ends_with(" はありません"));
    }
}

TEST_F(DiceTableTest, ASeatThatLeftCannotRevealItsRolls) {
    take(alice, "S1D6");
    // Seat numbers can be taken over by someone else. If the right to reveal stayed with seat 7,
    // Dave could open what Alice rolled.
    table.seatLeft(7);
    const DiceSpeaker newcomer{7, "Dave"};
    EXPECT_EQ(take(newcomer, "OPEN#1").at(0).audience, DiceAudience::only({7}));
    // The result outlives its roller, still under her name, and the game master can open it. The
    // typed line comes first, so the result is the last line.
    EXPECT_EQ(take(host, "OPEN#1").back().text, "DiceBot : Alice (1D6) ＞ 5 [公開 #1]");
}

TEST_F(DiceTableTest, OnlyTheNewestSecretResultsAreKept) {
    // One roll more than the table keeps. The loop runs up to and including kKeptSecretResults, so
    // its last roll pushes out number 1 and has the number kKeptSecretResults + 1 itself.
    FixedDiceSource many(std::vector<int>(kKeptSecretResults + 1, 1));
    DiceTable bounded(many);
    for (std::size_t i = 0; i <= kKeptSecretResults; ++i)
        bounded.take(alice, "Alice : S1D6", "S1D6", kServerSeat);
    EXPECT_TRUE(bounded.take(alice, "Alice : OPEN#1", "OPEN#1", kServerSeat)
                    .lines.at(0)
                    .text.ends_with(" はありません"));
    const std::string newest = "OPEN#" + std::to_string(kKeptSecretResults + 1);
    // A notice would go to Alice alone, so this audience proves that the result was found.
    EXPECT_EQ(bounded.take(alice, "Alice : " + newest, newest, kServerSeat).lines.back().audience,
              DiceAudience::everyone());
}

// A table rolling in secret with the longest lines holds a bounded amount of them.
TEST_F(DiceTableTest, TheTypedLinesKeptForRevealingAreBoundedInBytes) {
    FixedDiceSource many(std::vector<int>(8, 1));
    DiceTable bounded(many);
    // "Alice : S1D6 " adds 13 bytes to the comment, so a line is 87 bytes short of a quarter of
    // the limit. Four lines fit with at least 348 bytes to spare, and the fifth goes over, which
    // costs the oldest one.
    const std::string comment(kKeptSecretLineBytes / 4 - 100, 'c');
    for (int i = 0; i < 5; ++i)
        bounded.take(alice, "Alice : S1D6 " + comment, "S1D6 " + comment, kServerSeat);
    // A single line is the notice that the number does not exist; a first reveal that succeeds
    // gives two, the typed line and the result.
    EXPECT_EQ(bounded.take(alice, "Alice : OPEN#1", "OPEN#1", kServerSeat).lines.size(), 1u)
        << "forgotten";
    EXPECT_EQ(bounded.take(alice, "Alice : OPEN#2", "OPEN#2", kServerSeat).lines.size(), 2u);
}

struct TypedLineCase {
    const char* typed;
    bool secret;
};

void PrintTo(const TypedLineCase& c, std::ostream* os) {
    *os << c.typed;
}

class DiceTableTypedLine : public DiceTableTest,
                           public testing::WithParamInterface<TypedLineCase> {};

// The command and comment of a secret roll are as secret as its result: the typed line goes to
// the roller and the game master alone, also when a limit keeps it from rolling.
TEST_P(DiceTableTypedLine, GoesWhereTheResultGoes) {
    // Neither the server's user nor the roller, so the expected audience of a secret line leaves
    // out seat 0.
    gameMaster = 8;
    const DiceAudience audience = answer(alice, GetParam().typed).typedLine;
    EXPECT_EQ(audience, GetParam().secret ? DiceAudience::only({7, 8}) : DiceAudience::everyone());
}

// The mark counts as part of a command and not as a letter: "Sorry" starts with an S and stays
// public. S201D6 and Sx21 1D6 break a limit and are still secret.
INSTANTIATE_TEST_SUITE_P(
    Lines, DiceTableTypedLine,
    testing::Values(TypedLineCase{"S1D100<=70 聞き耳（こっそり）", true},
                    TypedLineCase{"ｓ２Ｄ６", true}, TypedLineCase{"Sx2 1D6 twice", true},
                    TypedLineCase{"S201D6 too many", true}, TypedLineCase{"Sx21 1D6", true},
                    TypedLineCase{"2D6 open", false}, TypedLineCase{"hello", false},
                    TypedLineCase{"OPEN#1", false}, TypedLineCase{"Sorry", false}));

// The first reveal publishes the typed line to those who had not seen it. The result stays stored
// under its number and can be revealed again, but the typed line is not repeated.
TEST_F(DiceTableTest, ARevealBringsTheTypedLineOnce) {
    take(alice, "S1D6 behind the screen");
    EXPECT_EQ(take(alice, "OPEN#1").front(),
              (DiceTableLine{"Alice : S1D6 behind the screen", DiceAudience::allBut({7, 0})}));
    EXPECT_EQ(take(alice, "OPEN#1"),
              (Lines{{"DiceBot : Alice (1D6) ＞ 5 [公開 #1]", DiceAudience::everyone()}}))
        << "revealed again: the result alone";
}

} // namespace
} // namespace tablelink
