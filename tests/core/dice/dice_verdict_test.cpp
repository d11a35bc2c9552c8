/*
 * Checks how verdictOf judges a finished line of dice text, from two sides. The parameterised
 * suite feeds it hand-written lines, each paired with the verdict expected. The plain test has
 * rollDice produce the line from typed text and a fixed list of dice, then judges the first line
 * that comes back, so a change in the roller's wording shows up even when the hand-written lines
 * still pass.
 */
#include "core/dice/dice_roller.h"
#include "core/dice/dice_verdict.h"
#include "core/dice/fixed_dice_source.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tablelink {
namespace {

struct VerdictCase {
    std::string text;
    DiceVerdict verdict;
};

// gtest calls this overload when it names a failing case, so the report shows the quoted text
// instead of the bytes of the struct.
void PrintTo(const VerdictCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class DiceVerdictOf : public testing::TestWithParam<VerdictCase> {};

TEST_P(DiceVerdictOf, ReadsTheLastStep) {
    EXPECT_EQ(verdictOf(GetParam().text), GetParam().verdict);
}

// A count is read as a whole number: 成功数10 is a success although it ends in 0, while 成功数0 is a
// failure. The last step has to match to its end, so 成功した, a bare 成功数 and 成功数2a stay neutral.
INSTANTIATE_TEST_SUITE_P(
    Texts, DiceVerdictOf,
    testing::Values(
        VerdictCase{"(2D6>=7) ＞ 7[3,4] ＞ 7 ＞ 成功", DiceVerdict::Success},
        VerdictCase{"(2D6>=7) ＞ 6[3,3] ＞ 6 ＞ 失敗", DiceVerdict::Failure},
        VerdictCase{"(3B6>=4) ＞ 5,2,4 ＞ 成功数2", DiceVerdict::Success},
        VerdictCase{"(20B6>=4) ＞ 1,1 ＞ 成功数10", DiceVerdict::Success},
        VerdictCase{"(3B6>6) ＞ 5,2,4 ＞ 成功数0", DiceVerdict::Failure},
        VerdictCase{"(2D6) ＞ 8[5,3] ＞ 8", DiceVerdict::Neutral},
        VerdictCase{"(3B6) ＞ 5,2,4", DiceVerdict::Neutral},
        VerdictCase{"c(1+2) ＞ 3", DiceVerdict::Neutral},
        VerdictCase{"#2 (1D100<=50) ＞ 23 ＞ 成功", DiceVerdict::Success},
        VerdictCase{"DiceBot : Alice (2D6>=7) ＞ 9[4,5] ＞ 9 ＞ 成功", DiceVerdict::Success},
        VerdictCase{"DiceBot : Alice (S2D6>=7) ＞ 9[4,5] ＞ 9 ＞ 成功 [シークレット #3]",
                    DiceVerdict::Success},
        VerdictCase{"DiceBot : Alice (S2D6>=7) ＞ 5[4,1] ＞ 5 ＞ 失敗 [公開 #3]",
                    DiceVerdict::Failure},
        VerdictCase{"DiceBot : Alice (シークレットダイス #3)", DiceVerdict::Neutral},
        // A choice's items are the user's words.
        VerdictCase{"(choice[成功,失敗]) ＞ 成功", DiceVerdict::Neutral},
        VerdictCase{"#1 (choice[成功,失敗]) ＞ 失敗", DiceVerdict::Neutral},
        VerdictCase{"DiceBot : Bob (Schoice[成功,失敗]) ＞ 成功 [公開 #1]", DiceVerdict::Neutral},
        VerdictCase{"成功", DiceVerdict::Neutral}, VerdictCase{"", DiceVerdict::Neutral},
        VerdictCase{"(2D6) ＞ 成功した", DiceVerdict::Neutral},
        VerdictCase{"(3B6>=4) ＞ 5,2,4 ＞ 成功数", DiceVerdict::Neutral},
        VerdictCase{"(3B6>=4) ＞ 5,2,4 ＞ 成功数2a", DiceVerdict::Neutral}));

TEST(DiceVerdictOf, AgreesWithTheRolls) {
    struct Roll {
        std::string typed;
        std::vector<int> dice;
        DiceVerdict verdict;
    };
    // With 3B6>=4 none of 1, 2 and 3 reaches 4, so the count is zero and the verdict a failure.
    const std::vector<Roll> rolls = {
        {"2D6>=7", {3, 4}, DiceVerdict::Success},
        {"2D6>=7", {3, 3}, DiceVerdict::Failure},
        {"3B6>=4", {1, 2, 3}, DiceVerdict::Failure},
        {"x2 1D6<=3", {3, 4}, DiceVerdict::Success}, // the first line
        {"choice[成功,失敗]", {1}, DiceVerdict::Neutral},
        {"Schoice[成功,失敗]", {1}, DiceVerdict::Neutral},
        {"2D6", {6, 6}, DiceVerdict::Neutral},
    };
    for (const Roll& roll : rolls) {
        FixedDiceSource source(roll.dice);
        const std::optional<DiceOutcome> outcome = rollDice(roll.typed, source);
        // Fatal, because front() below must not run on an empty vector or an absent outcome.
        ASSERT_TRUE(outcome && !outcome->lines.empty()) << roll.typed;
        EXPECT_EQ(verdictOf(outcome->lines.front()), roll.verdict) << outcome->lines.front();
    }
}

} // namespace
} // namespace tablelink
