/*
 * Checks the two dice sources and the reading of dice values from text. SystemDiceSource is
 * random, so its range and spread are tested, while FixedDiceSource hands out a given sequence and
 * throws DiceSequenceError when it cannot serve a roll. parseDiceValues reads such a sequence
 * without knowing the dice it is for.
 */
#include "core/dice/fixed_dice_source.h"
#include "core/dice/system_dice_source.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tablelink {
namespace {

TEST(SystemDiceSource, RollsEveryFaceEquallyOften) {
    SystemDiceSource source;
    std::array<int, 6> counts{};
    for (int i = 0; i < 60000; ++i) {
        const int value = source.roll(6);
        // Has to stop the test before the value becomes an index: a 0 would turn into a huge
        // std::size_t.
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 6);
        ++counts[static_cast<std::size_t>(value - 1)];
    }
    // 10,000 expected per face; 500 is more than five standard deviations (about 91).
    for (int count : counts) {
        EXPECT_GE(count, 9500);
        EXPECT_LE(count, 10500);
    }
}

TEST(SystemDiceSource, StaysWithinTheFacesOfAnyDie) {
    SystemDiceSource source;
    for (int faces : {1, 2, 3, 7, 100, 10000}) {
        for (int i = 0; i < 2000; ++i) {
            const int value = source.roll(faces);
            ASSERT_GE(value, 1) << faces;
            ASSERT_LE(value, faces) << faces;
        }
    }
}

TEST(FixedDiceSource, GivesTheValuesInOrderThenRefuses) {
    FixedDiceSource source({6, 1, 10000});
    EXPECT_EQ(source.roll(6), 6);
    EXPECT_EQ(source.roll(6), 1);
    EXPECT_EQ(source.roll(10000), 10000);
    EXPECT_EQ(source.remaining(), 0u);
    try {
        source.roll(6);
        // Reached only if roll did not throw.
        FAIL() << "rolled past the end";
    } catch (const DiceSequenceError& error) {
        // The message names the number of values given at the start, not the number left.
        EXPECT_STREQ(error.what(), "ダイスの値が足りません (3個しかありません)");
    }
}

TEST(FixedDiceSource, RefusesAValueTheDieDoesNotHave) {
    FixedDiceSource source({3, 7, 0});
    EXPECT_EQ(source.roll(6), 3);
    try {
        source.roll(6);
        FAIL() << "gave 7 for a D6";
    } catch (const DiceSequenceError& error) {
        // Positions count from 1, so the 7 is the second value.
        EXPECT_STREQ(error.what(), "2番目のダイスの値 7 は D6 の目ではありません");
    }
    // The refused value is not used up: it is still the next one.
    EXPECT_EQ(source.roll(10), 7);
    // The 0 is below the lowest face, so it is refused although a value is left.
    EXPECT_THROW(source.roll(6), DiceSequenceError);
}

struct ValuesCase {
    std::string text;
    std::optional<std::vector<int>> values;
};

void PrintTo(const ValuesCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class DiceValuesText : public testing::TestWithParam<ValuesCase> {};

TEST_P(DiceValuesText, ReadsCommaSeparatedNumbers) {
    EXPECT_EQ(parseDiceValues(GetParam().text), GetParam().values);
}

// Reading is all or nothing: "5," gives nullopt and not a list with the 5. 0 and 10000 are
// accepted here, since whether a die has such a face is checked when it is rolled.
INSTANTIATE_TEST_SUITE_P(
    Texts, DiceValuesText,
    testing::Values(ValuesCase{"5,3,6", std::vector<int>{5, 3, 6}},
                    ValuesCase{"5", std::vector<int>{5}},
                    ValuesCase{"0,10000,07", std::vector<int>{0, 10000, 7}},
                    ValuesCase{"2147483647", std::vector<int>{2147483647}},
                    ValuesCase{"", std::nullopt}, ValuesCase{"5,", std::nullopt},
                    ValuesCase{",5", std::nullopt}, ValuesCase{"5,,3", std::nullopt},
                    ValuesCase{"5 ,3", std::nullopt}, ValuesCase{" 5", std::nullopt},
                    ValuesCase{"-1", std::nullopt}, ValuesCase{"+1", std::nullopt},
                    ValuesCase{"5;3", std::nullopt}, ValuesCase{"a", std::nullopt},
                    ValuesCase{"2147483648", std::nullopt},
                    ValuesCase{"99999999999999999999999", std::nullopt}));

} // namespace
} // namespace tablelink
