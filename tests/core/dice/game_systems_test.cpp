// The game systems' commands over a fixed dice source: every worked example with its exact text
// and verdict, the lines that must stay chat, and what all systems share.
#include "core/dice/dice_roller.h"
#include "core/dice/dice_verdict.h"
#include "core/dice/fixed_dice_source.h"
#include "core/dice/game_systems.h"
#include "core/dice/integer_expr.h"
#include "core/dice/system_roller.h"
#include "game_system_examples.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tablelink::test {

// The typed text is turned into a std::string so that gtest prints it quoted and escaped, which
// keeps odd spaces and control bytes visible in a report.
void PrintTo(const SystemExample& c, std::ostream* os) {
    *os << c.system << ' ' << testing::PrintToString(std::string(c.typed));
}

namespace {

// Joins the names of the set flags with single spaces, in the fixed order of the calls below, and
// gives an empty string when none is set. The flags column of an example must use the same order:
// success and critical together read "success critical", not the reverse.
std::string flagsText(const DiceFlags& flags, bool secret) {
    std::string text;
    const auto add = [&text](bool set, const char* name) {
        if (set)
            text += (text.empty() ? "" : " ") + std::string(name);
    };
    add(flags.success, "success");
    add(flags.failure, "failure");
    add(flags.critical, "critical");
    add(flags.fumble, "fumble");
    add(secret, "secret");
    return text;
}

class SystemExamples : public testing::TestWithParam<SystemExample> {};

// An example with an empty result stands for a line that must stay chat, so rollDice has to give
// no outcome at all. The others must give exactly one line, without a refusal.
TEST_P(SystemExamples, RollTheDiceGivenToTheTextAndVerdictShown) {
    const SystemExample& c = GetParam();
    const GameSystem* system = findGameSystem(c.system);
    ASSERT_NE(system, nullptr);
    FixedDiceSource source(c.dice);
    const std::optional<DiceOutcome> outcome = rollDice(c.typed, source, system);
    if (c.result.empty()) {
        // The streamed part is evaluated only when the expectation fails, that is, when there is
        // an outcome to take a line from.
        EXPECT_FALSE(outcome.has_value()) << outcome->lines.at(0);
        return;
    }
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->refusal.has_value());
    ASSERT_EQ(outcome->lines.size(), 1u);
    EXPECT_EQ(outcome->lines[0], c.result);
    EXPECT_EQ(flagsText(diceFlagsOf(outcome->lines[0]), outcome->secret), c.flags);
    // A die left over means that the command rolled fewer dice than the example lists, even if its
    // text happens to match.
    EXPECT_EQ(source.remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Document, SystemExamples, testing::ValuesIn(systemExamples()));

TEST(GameSystems, EveryOneAnswersItsHelpAndIsFoundByItsId) {
    std::set<std::string_view> ids;
    for (const GameSystem* system : gameSystems()) {
        // insert() reports false in second when the id is already in the set, so two systems
        // sharing an id fail here.
        EXPECT_TRUE(ids.insert(system->id()).second) << system->id();
        EXPECT_EQ(findGameSystem(system->id()), system);
        EXPECT_NE(system->helpText().find(system->id()), std::string_view::npos) << system->id();
        EXPECT_FALSE(system->displayName().empty());
        // A round trip: the announcement made for a system, put behind the bot's prefix, has to
        // lead back to the same object.
        EXPECT_EQ(announcedGameSystem("DiceBot : " + gameSystemAnnouncement(system)), system);
    }
    EXPECT_EQ(ids.size(), 6u);
    // Ids are matched with their case: "cthulhu" finds nothing, "Cthulhu" does.
    EXPECT_EQ(findGameSystem("cthulhu"), nullptr);
    EXPECT_EQ(gameSystemAnnouncement(findGameSystem("Cthulhu")),
              "ゲームシステム: クトゥルフ神話TRPG (Cthulhu)");
    // The optional has three answers. It holds a system, it holds a null pointer when the bot
    // announces that no system is in use, or it is empty when the line comes from another speaker
    // or names an unknown system. An empty optional does not compare equal to nullptr, so this
    // line also proves that a value is present.
    EXPECT_EQ(announcedGameSystem("DiceBot : ゲームシステム: なし"), nullptr);
    EXPECT_FALSE(announcedGameSystem("Alice : ゲームシステム: なし").has_value());
    EXPECT_FALSE(announcedGameSystem("DiceBot : ゲームシステム: X (Y)").has_value());
}

// The longest requests, full-width letters between ideographic spaces, against lines just past
// them.
TEST(GameSystems, HelpIsAskedByTheWordAloneInAnyWidthAndCase) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"help", true},
        {"HeLp", true},
        {" \thelp\t ", true},
        {"ｈｅｌｐ", true},
        {"\u3000\u3000ＨＥＬＰ\u3000", true},
        {"ヘルプ", true},
        {"\u3000ヘルプ ", true},
        {"", false},
        {"\u3000", false},
        {"help me", false},
        {"ｈｅｌｐｓ", false},
        {"ヘルプ!", false},
        {"h\u3000elp", false},
        {"help\xff", false},
    };
    for (const auto& [typed, request] : cases)
        EXPECT_EQ(isHelpRequest(typed), request) << testing::PrintToString(typed);
}

TEST(GameSystems, RepetitionAndTheSecretMarkWrapTheirCommands) {
    const GameSystem* cthulhu = findGameSystem("Cthulhu");
    // One die for each repetition: against 50, 30 succeeds and 70 fails. The S before x2 makes the
    // whole outcome secret, and the remark after the command does not appear in the lines.
    FixedDiceSource source({30, 70});
    const std::optional<DiceOutcome> outcome = rollDice("Sx2 CC<=50 二回", source, cthulhu);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->secret);
    EXPECT_EQ(outcome->lines, (std::vector<std::string>{"#1 (1D100<=50) ＞ 30 ＞ 成功",
                                                        "#2 (1D100<=50) ＞ 70 ＞ 失敗"}));
    // No dice are supplied, since neither line below should get as far as a roll. A repeat count
    // out of range still gives an outcome, which carries the refusal; a line that is no command
    // gives an empty optional.
    FixedDiceSource none({});
    const std::optional<DiceOutcome> refused = rollDice("repeat21 CC<=50", none, cthulhu);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->refusal, DiceRefusal::RepeatOutOfRange);
    EXPECT_FALSE(rollDice("x2 CCさくら", none, cthulhu).has_value());
}

TEST(GameSystems, HugeDiceCountsAreRefusedLikeGeneralOnes) {
    FixedDiceSource none({});
    for (const auto& [system, typed] : std::vector<std::pair<std::string, std::string>>{
             {"DoubleCross", "300DX"}, {"ShinobiGami", "300SG"}, {"Emoklore", "300DM<=5"}}) {
        const std::optional<DiceOutcome> outcome = rollDice(typed, none, findGameSystem(system));
        // The refusal is reported through an outcome, so the command counts as recognised and does
        // not fall back to chat.
        ASSERT_TRUE(outcome.has_value()) << typed;
        EXPECT_EQ(outcome->refusal, DiceRefusal::TooManyDice) << typed;
    }
}

TEST(GameSystems, FullWidthTextIsReadAsHalfWidth) {
    // The half-width form also shows in the result, where the target reads <=60.
    FixedDiceSource source({1});
    const std::optional<DiceOutcome> outcome =
        rollDice("ＣＣ＜＝６０", source, findGameSystem("Cthulhu"));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->lines.at(0), "(1D100<=60) ＞ 1 ＞ 決定的成功/スペシャル");
}

struct BracketCase {
    std::string text;
    std::string evaluated;
};

// A bracket that holds an integer expression is replaced by its value, and one that does not is
// left as typed. In CBR(70,(1+1)) the inner pair becomes 2, while the outer one holds a comma and
// stays. Text outside brackets is not calculated, so +4+-4 survives. The rounding letter counts
// only as a capital: (7/2R) gives 4, (7/2r) is kept.
TEST(BracketsEvaluated, InnermostFirstUntilNoneIsLeft) {
    for (const BracketCase& c : std::vector<BracketCase>{
             {"CC(94)<=98", "CC94<=98"},
             {"CC(-1)<=93", "CC-1<=93"},
             {"CC(+1)<=53", "CC1<=53"},
             {"RES(12-10)", "RES2"},
             {"CBR(70,(1+1))", "CBR(70,2)"},
             {"(1+1+1)DX(8-0)+4+-4", "3DX8+4+-4"},
             {"((1+1)*2)", "4"},
             {"(1/0)", "(1/0)"},
             {"(1+)", "(1+)"},
             {"()", "()"},
             {"(7/2r)", "(7/2r)"},
             {"(7/2R)", "4"},
         })
        EXPECT_EQ(withBracketsEvaluated(c.text), c.evaluated) << c.text;
}

struct ExprCase {
    std::string text;
    std::optional<std::int64_t> value;
};

// Without a letter, or with F, a quotient rounds down: -7/2 is -3.5 and gives -4. U rounds up, so
// -7/2U gives -3. R takes the nearest whole number with halves going away from zero, so 3.5 gives
// 4 and -3.5 gives -4. Division by zero, a missing operand, a decimal point and a sum past the
// 64-bit range give no value.
TEST(IntegerExpr, RoundsAsTheLetterAfterTheDivisorSays) {
    for (const ExprCase& c : std::vector<ExprCase>{
             {"7/2", 3},
             {"-7/2", -4},
             {"7/2R", 4},
             {"-7/2R", -4},
             {"7/2U", 4},
             {"7/2C", 4},
             {"-7/2U", -3},
             {"7/2F", 3},
             {"+-4", -4},
             {"--4", 4},
             {"2+3*4", 14},
             {"(2+3)*4", 20},
             {"1/0", std::nullopt},
             {"1+", std::nullopt},
             {"", std::nullopt},
             {"9223372036854775807+1", std::nullopt},
             {"5.5", std::nullopt},
         })
        EXPECT_EQ(evaluateIntegerExpr(c.text), c.value) << c.text;
}

} // namespace
} // namespace tablelink::test
