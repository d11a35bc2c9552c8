/*
 * Follows a secret roll from the bot's line to the game master's list. parseTaggedResult takes a
 * tagged line apart, secretRollLine and isSecretRollLine write and recognise the notice that hides
 * a result, and SecretResults gathers entries from lines passed to take() one after another. The
 * order of those calls matters: a typed line lends its comment to the result right behind it, and
 * a revealed line changes an entry that an earlier line made.
 */
#include "core/dice/secret_results.h"

#include "core/dice/dice_bot_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tablelink {
namespace {

// An empty tagged means that the line must be rejected.
struct ParseCase {
    std::string line;
    std::optional<TaggedResult> tagged;
};

class TaggedResultParse : public testing::TestWithParam<ParseCase> {};

// The fields are compared one by one so that a failure names the part that was misread.
TEST_P(TaggedResultParse, ReadsRollerCommandResultAndNumber) {
    const auto parsed = parseTaggedResult(GetParam().line);
    ASSERT_EQ(parsed.has_value(), GetParam().tagged.has_value());
    // Both sides are known to be empty here, so there are no fields to compare.
    if (!parsed)
        return;
    EXPECT_EQ(parsed->roller, GetParam().tagged->roller);
    EXPECT_EQ(parsed->command, GetParam().tagged->command);
    EXPECT_EQ(parsed->result, GetParam().tagged->result);
    EXPECT_EQ(parsed->number, GetParam().tagged->number);
    EXPECT_EQ(parsed->revealed, GetParam().tagged->revealed);
}

// The roller's name may itself hold brackets: in "Bob (2) (Schoice[a,b])" the name is "Bob (2)"
// and the command is the last bracket before the first arrow. A repetition mark such as #2 belongs
// to neither. A line is refused when its number is missing or not numeric, when no roller is
// named, or when another speaker merely quotes the bot.
INSTANTIATE_TEST_SUITE_P(
    Lines, TaggedResultParse,
    testing::Values(ParseCase{"DiceBot : Alice (S2D6) ＞ 8[5,3] ＞ 8 [シークレット #3]",
                              TaggedResult{"Alice", "S2D6", "8[5,3] ＞ 8", 3, false}},
                    ParseCase{"DiceBot : Alice (S2D6) ＞ 8[5,3] ＞ 8 [公開 #3]",
                              TaggedResult{"Alice", "S2D6", "8[5,3] ＞ 8", 3, true}},
                    ParseCase{"DiceBot : Alice #2 (S1D100<=50) ＞ 23 ＞ 成功 [シークレット #12]",
                              TaggedResult{"Alice", "S1D100<=50", "23 ＞ 成功", 12, false}},
                    ParseCase{"DiceBot : Bob (2) (Schoice[a,b]) ＞ b [シークレット #1]",
                              TaggedResult{"Bob (2)", "Schoice[a,b]", "b", 1, false}},
                    ParseCase{"DiceBot : Alice (2D6) ＞ 8[5,3] ＞ 8", std::nullopt},
                    ParseCase{"DiceBot : Alice (シークレットダイス #3)", std::nullopt},
                    ParseCase{"Alice : DiceBot : Alice (S2D6) ＞ 8 [シークレット #3]",
                              std::nullopt},
                    ParseCase{"DiceBot : Alice (S2D6) ＞ 8 [シークレット #]", std::nullopt},
                    ParseCase{"DiceBot : Alice (S2D6) ＞ 8 [シークレット #x]", std::nullopt},
                    ParseCase{"DiceBot : (S2D6) ＞ 8 [シークレット #3]", std::nullopt},
                    ParseCase{"DiceBot : Alice シークレットダイス #3 はありません", std::nullopt}));

TEST(SecretRollLine, IsALineOfDiceBotAlone) {
    // Writer and recogniser are checked against each other, then the wording is fixed by the next
    // line.
    EXPECT_TRUE(isSecretRollLine(secretRollLine("Alice", 3)));
    EXPECT_EQ(secretRollLine("Alice", 3), "DiceBot : Alice (シークレットダイス #3)");
    EXPECT_FALSE(isSecretRollLine("Alice : (シークレットダイス #3)"));
    EXPECT_FALSE(isSecretRollLine("DiceBot : Alice (シークレットダイス #)"));
}

class SecretResultsTest : public testing::Test {
protected:
    // Two different times, so that an entry shows which line it was stamped by.
    const LocalTime first{2026, 12, 22, 21, 4, 7};
    const LocalTime later{2026, 12, 22, 21, 5, 0};
    SecretResults results;
};

// take() returns a non-null pointer when a line changed the list and null when it did not, as for
// the typed line and for the notice that hides Bob's result.
TEST_F(SecretResultsTest, ListsEachSecretRollOnceWithTheRollsOfARepetition) {
    EXPECT_NE(nullptr,
              results.take("DiceBot : Alice (S2D6) ＞ 8[5,3] ＞ 8 [シークレット #1]", first));
    EXPECT_EQ(nullptr, results.take("Alice : S2D6", later));
    EXPECT_EQ(nullptr, results.take("DiceBot : Bob (シークレットダイス #2)", later));
    EXPECT_NE(nullptr, results.take("DiceBot : GM #1 (S1D6) ＞ 3 [シークレット #3]", later));
    // It bears the same number, 3, as the line before, so its result joins that entry instead of
    // starting another.
    EXPECT_NE(nullptr, results.take("DiceBot : GM #2 (S1D6) ＞ 2 [シークレット #3]", later));

    EXPECT_EQ(results.entries(), (std::vector<SecretResultEntry>{
                                     {first, "Alice", "S2D6", "", {"8[5,3] ＞ 8"}, 1, false},
                                     {later, "GM", "S1D6", "", {"3", "2"}, 3, false}}));
}

// The typed line comes just before the first result; its comment stands beside the result.
TEST_F(SecretResultsTest, TakesTheCommentOfTheTypedLineBeforeTheResult) {
    results.take("Alice : S1D100<=70 聞き耳（こっそり）", first);
    results.take("DiceBot : Alice (S1D100<=70) ＞ 23 ＞ 成功 [シークレット #1]", first);
    // The ideographic space ends the command, and the two blanks inside the comment are kept.
    results.take("GM : Sx2 1D6\u3000two  words", later);
    results.take("DiceBot : GM #1 (S1D6) ＞ 3 [シークレット #2]", later);
    results.take("DiceBot : GM #2 (S1D6) ＞ 2 [シークレット #2]", later);
    results.take("Bob : S1D6 not mine", later);
    results.take("DiceBot : Carol (S1D6) ＞ 5 [シークレット #3]", later);
    // Alice's hello comes between this line and Carol's next result, so the comment is dropped and
    // not held back for her.
    results.take("Carol : S1D6 too early", later);
    results.take("Alice : hello", later);
    results.take("DiceBot : Carol (S1D6) ＞ 5 [シークレット #4]", later);
    // Fatal, because the indexing below needs four entries; the two results numbered 2 share one.
    ASSERT_EQ(results.entries().size(), 4u);
    EXPECT_EQ(results.entries()[0].comment, "聞き耳（こっそり）");
    EXPECT_EQ(results.entries()[1].comment, "two  words");
    EXPECT_EQ(results.entries()[2].comment, "") << "another speaker's line";
    EXPECT_EQ(results.entries()[3].comment, "") << "not the line just before";
}

TEST_F(SecretResultsTest, ARevealedLineMarksItsEntryOnly) {
    results.take("DiceBot : Alice (S2D6) ＞ 8[5,3] ＞ 8 [シークレット #1]", first);
    // #2 went to another game master: revealing it adds nothing here.
    EXPECT_EQ(nullptr, results.take("DiceBot : Bob (S1D6) ＞ 4 [公開 #2]", later));
    EXPECT_NE(nullptr, results.take("DiceBot : Alice (S2D6) ＞ 8[5,3] ＞ 8 [公開 #1]", later));
    // Revealing the same entry a second time changes nothing, so it reports null.
    EXPECT_EQ(nullptr, results.take("DiceBot : Alice (S2D6) ＞ 8[5,3] ＞ 8 [公開 #1]", later));
    ASSERT_EQ(results.entries().size(), 1u);
    EXPECT_TRUE(results.entries()[0].revealed);
    // The entry keeps the time of the secret roll, not that of its reveal.
    EXPECT_EQ(results.entries()[0].time, first);

    results.clear();
    EXPECT_TRUE(results.entries().empty());
}

TEST_F(SecretResultsTest, OnlyTheNewestAreListed) {
    // Goes one past the limit, so that #1 drops out and #2 becomes the oldest entry.
    for (std::size_t n = 1; n <= kListedSecretResults + 1; ++n)
        results.take("DiceBot : Alice (S1D6) ＞ 1 [シークレット #" + std::to_string(n) + "]",
                     first);
    ASSERT_EQ(results.entries().size(), kListedSecretResults);
    EXPECT_EQ(results.entries().front().number, 2);
}

} // namespace
} // namespace tablelink
