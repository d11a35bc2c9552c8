/*
 * Checks the two limits on a dice line: elidedResult shortens a result to a number of characters,
 * and DiceTable caps the dice that one line may roll. The first tests pass texts straight to the
 * shortening; the later ones send typed lines through a table and look at the answers, their
 * audiences and the dice used. A counting source stands in for chance where the number of rolls
 * matters.
 */
#include "core/dice/dice_line_bounds.h"

#include "core/dice/dice_table.h"
#include "core/dice/game_systems.h"
#include "core/dice/system_dice_source.h"

#include <gtest/gtest.h>

#include <string>

namespace tablelink {
namespace {

// Joins equal values with commas: 3 and "5" give "5,5,5", and a count of 0 gives an empty text.
std::string diceList(int count, const std::string& value) {
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i == 0 ? "" : ",") + value;
    return list;
}

struct ElisionCase {
    const char* name;
    std::string result;
    std::size_t maxCharacters;
    std::string expected;
};

// GoogleTest finds this by the type's namespace and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const ElisionCase& c, std::ostream* os) {
    *os << c.name;
}

class ElidedResult : public testing::TestWithParam<ElisionCase> {};

TEST_P(ElidedResult, KeepsTheCommandAndTheTotalAndCutsTheListInTheMiddle) {
    const std::string elided = elidedResult(GetParam().result, GetParam().maxCharacters);
    EXPECT_EQ(elided, GetParam().expected);
    // Counted in characters, since signs such as "＞" and "…" take three bytes each in UTF-8.
    EXPECT_LE(characterCount(elided), GetParam().maxCharacters);
}

// The first case has exactly 18 characters and stays whole. The second has 34 for a limit of 29
// and comes out at 28: the cut goes beside commas so that no number is split, even if a place
// stays unused. Without steps, 23 characters become the 10 of "c(123…890)".
INSTANTIATE_TEST_SUITE_P(
    Cases, ElidedResult,
    testing::Values(
        ElisionCase{"FitsAsItIs", "(2D6) ＞ 8[5,3] ＞ 8", 18, "(2D6) ＞ 8[5,3] ＞ 8"},
        ElisionCase{"ListCutBesideCommas", "(9D6) ＞ 30[1,2,3,4,5,6,4,3,2] ＞ 30", 29,
                    "(9D6) ＞ 30[1,2,…,4,3,2] ＞ 30"},
        ElisionCase{"VerdictKept", "(9D6>=1) ＞ 30[1,2,3,4,5,6,4,3,2] ＞ 30 ＞ 成功", 38,
                    "(9D6>=1) ＞ 30[1,2,…,4,3,2] ＞ 30 ＞ 成功"},
        ElisionCase{"EachDieListIsTheLastStep", "(9B6) ＞ 1,2,3,4,5,6,4,3,2", 20,
                    "(9B6) ＞ 1,2,3,…,3,2"},
        ElisionCase{"CharactersNotBytes", "(choice[あいうえおかきくけこ]) ＞ あいうえおかきくけこ",
                    31, "(choice[あいうえおかきくけこ]) ＞ あいうえ…くけこ"},
        ElisionCase{"NoStepsCutInTheMiddle", "c(12345678901234567890)", 10, "c(123…890)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ElidedResult, TheLongestResultOfTheEngineFitsItsLine) {
    // 200 numbers of five digits with 199 commas make a list of 1199 characters, far over the
    // limit of 300.
    const std::string result = "(200D10000) ＞ 1000000[" + diceList(200, "10000") + "] ＞ 1000000";
    const std::string elided = elidedResult(result, 300);
    EXPECT_LE(characterCount(elided), 300u);
    EXPECT_TRUE(elided.starts_with("(200D10000) ＞ 1000000[10000,10000,")) << elided;
    EXPECT_TRUE(elided.ends_with(",10000,10000] ＞ 1000000")) << elided;
    EXPECT_NE(elided.find(",…,"), std::string::npos) << elided;
}

class CountingDice : public DiceSource {
public:
    int roll(int faces) override {
        ++rolled;
        // The highest face makes the rolls repeatable and lets a die that explodes on high values
        // explode each time.
        return faces;
    }
    int rolled = 0;
};

struct BudgetCase {
    const char* typed;
    // True when the line is rolled and uses the budget exactly; false when it is refused with a
    // notice.
    bool rolls;
};

void PrintTo(const BudgetCase& c, std::ostream* os) {
    *os << c.typed;
}

class LineDiceBudget : public testing::TestWithParam<BudgetCase> {};

// Repetitions share the line's dice: 5 x 200 is the most, and a larger line is a notice to its
// roller alone after at most that many dice.
TEST_P(LineDiceBudget, AtMostAThousandDicePerLineAcrossRepetitions) {
    CountingDice dice;
    DiceTable table(dice);
    const std::vector<DiceTableLine> lines =
        table.take({7, "Alice"}, GetParam().typed, GetParam().typed, 0).lines;
    ASSERT_FALSE(lines.empty());
    // Holds for refused lines too, which may have rolled some dice before the budget stopped them.
    EXPECT_LE(dice.rolled, kMaxDicePerLine);
    if (GetParam().rolls) {
        EXPECT_EQ(dice.rolled, kMaxDicePerLine);
        for (const DiceTableLine& line : lines)
            EXPECT_LE(characterCount(line.text), kMaxResultLineCharacters);
        return;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "DiceBot : Alice ダイスは繰り返しを合わせて1行に1000個までです");
    EXPECT_TRUE(lines[0].audience.includes(7));
    EXPECT_FALSE(lines[0].audience.includes(8));
}

// The accepted lines need exactly 1000 dice, 5 x 200 and 10 x 100. The closest refused one needs
// 20 x 51 = 1020.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineDiceBudget,
    testing::Values(BudgetCase{"x5 200D10000", true}, BudgetCase{"x10 100B6", true},
                    BudgetCase{"x20 200D10000", false}, BudgetCase{"Sx20 200D10000", false},
                    BudgetCase{"x6 200D6", false}, BudgetCase{"x20 50D6+1D6", false}));

// A game system's roll may find its dice only as it goes (a critical of 2 explodes nine dice in
// ten): stopped by the budget, a secret roll's typed line is still only the few's.
TEST(LineDiceBudget, ASecretRollThatSpendsTheBudgetKeepsItsTypedLineSecret) {
    CountingDice dice;
    DiceTable table(dice);
    table.setSystem(findGameSystem("DoubleCross"));
    const DiceAnswer answer = table.take({7, "Alice"}, "Alice : S10DX2", "S10DX2", 8);
    // Each ten-sided die shows 10 and reaches the critical of 2, so the roll would go on without
    // end; only the budget stops it.
    EXPECT_EQ(dice.rolled, kMaxDicePerLine);
    // The last argument of take, 8, shares the typed line with the roller, but the notice below
    // goes to 7 alone.
    EXPECT_EQ(answer.typedLine, DiceAudience::only({7, 8}));
    ASSERT_EQ(answer.lines.size(), 1u);
    EXPECT_EQ(answer.lines[0].audience, DiceAudience::only({7}));
}

// The longest name and the secret tag leave room for the longest list of the engine.
TEST(LineDiceBudget, ASecretRollOfTheLongestNameFitsItsLineAndIsRevealedTheSame) {
    SystemDiceSource dice;
    DiceTable table(dice);
    const std::string name(100, 'N');
    const std::vector<DiceTableLine> lines =
        table.take({7, name}, name + " : Sx5 200B10000", "Sx5 200B10000", 0).lines;
    ASSERT_EQ(lines.size(), 6u);
    for (const DiceTableLine& line : lines)
        EXPECT_LE(characterCount(line.text), kMaxResultLineCharacters);
    const std::vector<DiceTableLine> revealed =
        table.take({7, name}, name + " : OPEN#1", "OPEN#1", 0).lines;
    ASSERT_EQ(revealed.size(), 6u) << "the typed line and five results";
    for (std::size_t i = 0; i < 5; ++i) {
        // Row 0 is the typed line, so result i stands at i + 1.
        const std::string& text = revealed[i + 1].text;
        EXPECT_LE(characterCount(text), kMaxResultLineCharacters);
        // The ending from the last " [" may differ between the secret and the revealed line, so
        // both are compared without it.
        const std::string secret = lines[i].text.substr(0, lines[i].text.rfind(" ["));
        EXPECT_EQ(text.substr(0, text.rfind(" [")), secret);
    }
}

} // namespace
} // namespace tablelink
