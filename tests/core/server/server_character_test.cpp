// Speaking as a character at the server: which "CHARACTER (NAME) : text" lines it takes from a
// row, what it relays for those it does not, and the dice rolled as a character.
#include "core/dice/fixed_dice_source.h"
#include "core/server/character_line.h"
#include "core/server/server_notices.h"
#include "core/wire/closed_message.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tablelink {
namespace {

// One line and its fate: no relayed text means it is not a character line at all, while refused
// means it is relayed under the row's plain name with the character removed and a reason given.
struct AcceptanceCase {
    const char* what;
    std::string line;                   // from row 1, "Alice", whose connection declared "alice"
    std::optional<std::string> relayed; // none: not the character form at all
    bool refused = false;
};

class CharacterAcceptance : public testing::TestWithParam<AcceptanceCase> {};

TEST_P(CharacterAcceptance, TakesOnlyTheRowsOwnNameAndACharacterNoParticipantHas) {
    // The awkward names are deliberate. "Bob (Alice)" is a participant whose name looks like a
    // character line of Alice's, so "Bob (Alice) (Alice) : hi" must be read with the last brackets
    // as the row's name and the rest as the character, which is then taken.
    const std::vector<std::string> rows{"GM", "Alice", "Bob", "Bob (Alice)", "DiceBot fan"};
    const AcceptanceCase& c = GetParam();
    const auto spoken = characterLine(c.line, "alice", 1, rows);
    // Both sides must agree on presence first, as c.relayed is dereferenced below.
    ASSERT_EQ(spoken.has_value(), c.relayed.has_value()) << c.what;
    if (!spoken)
        return;
    EXPECT_EQ(spoken->line, *c.relayed) << c.what;
    EXPECT_EQ(spoken->refusal.has_value(), c.refused) << c.what;
}

// Wrong brackets and bad characters end differently. "執事 (Bob)" from Alice gives no result,
// whereas "GM (Alice)" has the right brackets and is relayed as "Alice" with a refusal. In the
// case with a blank at the end, the first of the two blanks belongs to the character. An empty
// character is not a refusal but no character line.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterAcceptance,
    testing::Values(
        AcceptanceCase{"the row's name", "執事 (Alice) : hi", "執事 (Alice) : hi"},
        AcceptanceCase{"the declared name, written as the row's", "執事 (alice) : hi",
                       "執事 (Alice) : hi"},
        AcceptanceCase{"the text made safe", "執事 (Alice) : a\nb", "執事 (Alice) : a b"},
        AcceptanceCase{"the own row's name as character", "Alice (Alice) : hi",
                       "Alice (Alice) : hi"},
        AcceptanceCase{"another participant's name in the brackets", "執事 (Bob) : hi",
                       std::nullopt},
        AcceptanceCase{"no brackets: another's name", "Bob : hi", std::nullopt},
        AcceptanceCase{"another's row name as character", "Bob (Alice) : I am Bob",
                       "Alice : I am Bob", true},
        AcceptanceCase{"the game master's name as character", "GM (Alice) : obey", "Alice : obey",
                       true},
        AcceptanceCase{"another's row name that holds brackets", "Bob (Alice) (Alice) : hi",
                       "Alice : hi", true},
        AcceptanceCase{"another's name in another case and width", "ｂｏｂ (Alice) : hi",
                       "Alice : hi", true},
        AcceptanceCase{"a zero-width space", "執\u200b事 (Alice) : hi", "Alice : hi", true},
        AcceptanceCase{"a '>' that could fake a result", "執事 > 1 (Alice) : hi", "Alice : hi",
                       true},
        AcceptanceCase{"a control character", "執\x01事 (Alice) : hi", "Alice : hi", true},
        AcceptanceCase{"a bidi override", "\xE2\x80\xAE事執 (Alice) : hi", "Alice : hi", true},
        AcceptanceCase{"a blank at its end", "執事  (Alice) : hi", "Alice : hi", true},
        AcceptanceCase{"DiceBot", "DiceBot (Alice) : (1D100) ＞ 1 ＞ 成功",
                       "Alice : (1D100) ＞ 1 ＞ 成功", true},
        AcceptanceCase{"DiceBot in another case", "dicebot2 (Alice) : x", "Alice : x", true},
        AcceptanceCase{"DiceBot in full width", "ＤｉｃｅＢｏｔ (Alice) : x", "Alice : x", true},
        AcceptanceCase{"over 100 bytes", std::string(101, 'x') + " (Alice) : hi", "Alice : hi",
                       true},
        AcceptanceCase{"not UTF-8", "\xff (Alice) : hi", "Alice : hi", true},
        AcceptanceCase{"an empty character", " (Alice) : hi", std::nullopt}),
    [](const testing::TestParamInfo<AcceptanceCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name and needs
        // the names to be distinct. "a '>' that" turns into "a_____that", so two descriptions
        // differing only in punctuation would collide.
        std::string name;
        // The cast matters because isalnum is undefined for a negative char.
        for (const char c : std::string_view(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

using Lines = std::vector<std::string>;

using fakes::chatBytes;

// A server "GM" at row 0 with Alice at row 1 and Bob at row 2. Tests compare only what the two
// connections received after both had joined.
class ServerCharacter : public testing::Test, protected fakes::StationRig {
protected:
    void SetUp() override {
        station.setDiceSource(dice);
        station.setOwnUserName("GM");
        station.openServer(2000);
        alice = &join("7", "Alice");
        bob = &join("8", "Bob");
        // Measured after both joins, so that bytes written to Alice while Bob joins are not
        // counted either.
        for (auto* c : {alice, bob})
            before[c] = c->written().size();
    }
    // Since the joins.
    std::string of(const fakes::FakeConnection& connection) {
        return connection.written().substr(before[&connection]);
    }
    std::map<const fakes::FakeConnection*, std::size_t> before;
    // Handed out in order: a first 2D6 takes 5 and 3, a first 1D6 takes 5.
    FixedDiceSource dice{{5, 3, 2, 6}};
    fakes::FakeConnection* alice = nullptr;
    fakes::FakeConnection* bob = nullptr;
};

// The result names the speaker as "医者 (Alice)", so the participant behind the character stays
// visible in the roll. The total 5 + 3 = 8 meets the target of 7.
TEST_F(ServerCharacter, RelaysTheCharacterAndRollsAsIt) {
    server.deliver(*alice, command::Message, "医者 (Alice) : 2D6>=7 診察");
    const Lines lines{"医者 (Alice) : 2D6>=7 診察",
                      "DiceBot : 医者 (Alice) (2D6>=7) ＞ 8[5,3] ＞ 8 ＞ 成功"};
    EXPECT_EQ(of(*bob), chatBytes(lines));
    EXPECT_EQ(of(*alice), chatBytes(lines));
}

// The first line has Alice's own brackets, so it is relayed and rolled under her name, and she
// alone gets the notice, ahead of the line. The second has Bob's brackets: nothing is sent for it,
// not even a notice to its sender.
TEST_F(ServerCharacter, AnAttackerSpeakingAsAnotherIsRelayedUnderItsOwnNameAndTold) {
    server.deliver(*alice, command::Message, "Bob (Alice) : 1D6 I am Bob");
    server.deliver(*alice, command::Message, "執事 (Bob) : not relayed");
    EXPECT_EQ(of(*bob), chatBytes({"Alice : 1D6 I am Bob", "DiceBot : Alice (1D6) ＞ 5"}));
    EXPECT_EQ(of(*alice),
              chatBytes({serverNoticeLine(
                             "キャラクター名 Bob はほかの参加者の名前です (名前で送りました)"),
                         "Alice : 1D6 I am Bob", "DiceBot : Alice (1D6) ＞ 5"}));
}

// The server's user goes through the same check as a client. The refusal of "Bob" appears in the
// server's own log as plain text and does not reach Bob's connection, and sendChatLine still
// succeeds because the words are sent.
TEST_F(ServerCharacter, TheServersOwnUserSpeaksAsACharacter) {
    ASSERT_TRUE(station.sendChatLine("1D6", "執事"));
    ASSERT_TRUE(station.sendChatLine("hi", "Bob"));
    const Lines lines{"執事 (GM) : 1D6", "DiceBot : 執事 (GM) (1D6) ＞ 5", "GM : hi"};
    EXPECT_EQ(of(*bob), chatBytes(lines));
    // Kept as a named object because both iterators below must come from the same container.
    const Lines log = station.state().chatLog();
    EXPECT_EQ(Lines(log.end() - 4, log.end()),
              (Lines{"執事 (GM) : 1D6", "DiceBot : 執事 (GM) (1D6) ＞ 5",
                     "キャラクター名 Bob はほかの参加者の名前です (名前で送りました)", "GM : hi"}));
}

} // namespace
} // namespace tablelink
