// Emoklore: d10 pools that count successes, a 1 counting twice and a 10 taking one away.
//
//   DM<=5       (1DM<=5) ＞ [1] ＞ 2 ＞ 成功数2 ダブル
//   2+2DM<=5    (2+2DM<=5) ＞ (4DM<=5) ＞ [3, 4, 6, 7] ＞ 2 ＞ 成功数2 ダブル
//   3DM<=5E-1   E: extra dice
//   2DA3+1      acquired skill: level 2, ability 3, one die more

#include "core/dice/dice_limits.h"
#include "core/dice/game_system.h"
#include "core/dice/integer_expr.h"
#include "core/dice/systems/command_reading.h"

#include <algorithm>
#include <vector>

namespace tablelink::systems {

namespace {

// Brackets are not included, so a count or threshold that still has them ends the run early and
// the word is refused.
bool isCountCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '*' || c == '/';
}

// A leading sign counts as an operator too, which is why skillCheck() also compares the text with
// its value.
bool hasOperator(std::string_view text) {
    return text.find_first_of("+-*/") != std::string_view::npos;
}

// Returns `pos` itself when no such character follows, and the length of the text when the run
// reaches its end.
std::size_t countRunEnd(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isCountCharacter(text[pos]))
        ++pos;
    return pos;
}

// Tested in rising order, so each line needs its upper bound alone: 4 to 9 share one text and 10
// or more get the last. Negative counts arise when tens outnumber the successes.
std::string_view levelOf(std::int64_t successes) {
    if (successes < 0)
        return "ファンブル";
    if (successes == 0)
        return "失敗";
    if (successes == 1)
        return "成功";
    if (successes == 2)
        return "ダブル";
    if (successes == 3)
        return "トリプル";
    if (successes <= 9)
        return "ミラクル";
    return "カタストロフ";
}

std::string noDiceText(std::string_view word) {
    return joinedSteps({'(' + std::string(word) + ')', "ダイス数が0以下", "確定失敗"});
}

// "(nDM<=t) ＞ [v1, v2] ＞ k ＞ 成功数k TEXT", `longForm` with "(CMD) ＞ " before it.
SystemRoll pool(std::string_view word, std::int64_t dice, std::int64_t threshold, bool longForm,
                DiceSource& source) {
    // A count of 0 or less can come from the arithmetic or from negative extra dice. It is
    // answered as a certain failure, without drawing.
    if (dice <= 0)
        return {noDiceText(word), {}};
    if (dice > kMaxDicePerRoll)
        return {{}, DiceRefusal::TooManyDice};
    std::vector<int> values;
    std::int64_t successes = 0;
    for (std::int64_t i = 0; i < dice; ++i) {
        const int value = source.roll(10);
        values.push_back(value);
        // Adds up three independent tests. With a threshold of 5, a 1 gives 2, a 4 gives 1, a 7
        // gives 0 and a 10 gives -1. With a threshold of 10 a 10 meets it and takes one away,
        // which leaves 0.
        successes += int(value == 1) + int(value <= threshold) - int(value == 10);
    }
    const std::string count = std::to_string(successes);
    const std::string roll =
        joinedSteps({"(" + std::to_string(dice) + "DM<=" + std::to_string(threshold) + ')',
                     '[' + joinedValues(values, ", ") + ']', count,
                     "成功数" + count + ' ' + std::string(levelOf(successes))});
    if (!longForm)
        return {roll, {}};
    return {joinedSteps({'(' + std::string(word) + ')', roll}), {}};
}

// [count] DM<= threshold [E [-] digits]
std::optional<SystemRoll> skillCheck(std::string_view word, DiceSource& source) {
    const std::size_t keyword = word.find("DM<=");
    // The run of count characters must end exactly where the keyword begins; this refuses words
    // with other text before it.
    if (keyword == std::string_view::npos || countRunEnd(word, 0) != keyword)
        return std::nullopt;
    const std::string_view countText = word.substr(0, keyword);
    // Skips the four characters of "DM<=".
    const std::size_t thresholdStart = keyword + 4;
    const std::size_t thresholdEnd = countRunEnd(word, thresholdStart);
    const std::string_view thresholdText =
        word.substr(thresholdStart, thresholdEnd - thresholdStart);
    CommandCursor cursor(word);
    // Continues after the threshold, whose run stopped at the E because a letter is no count
    // character.
    cursor.moveTo(thresholdEnd);
    // Kept optional so that a written "E0" differs from no E at all: it adds no dice but still
    // asks for the long form.
    std::optional<std::int64_t> extra;
    if (cursor.take('E')) {
        const bool negative = cursor.take('-');
        const std::string_view digits = cursor.digits();
        if (digits.empty())
            return std::nullopt;
        // The extra dice may be negative: "3DM<=5E-1" rolls two.
        extra = cappedDecimal(digits, kLargeNumber) * (negative ? -1 : 1);
    }
    if (!cursor.atEnd())
        return std::nullopt;
    // No count means one die.
    const std::optional<std::int64_t> count =
        countText.empty() ? std::optional<std::int64_t>(1) : evaluateIntegerExpr(countText);
    const std::optional<std::int64_t> threshold = evaluateIntegerExpr(thresholdText);
    // Expressions are not capped like plain digits, so their range is checked here. It keeps the
    // sum of count and extra dice below from overflowing.
    if (!count || !threshold || *count < -kLargeNumber || *count > kLargeNumber ||
        *threshold < -kLargeNumber || *threshold > kLargeNumber)
        return std::nullopt;
    // True when there is an operator and a text differs from its value as printed: "2+2" differs
    // from "4". A threshold of "-1" has an operator but prints the same, and "05" differs but has
    // no operator, so neither needs the long form.
    const bool computed = (hasOperator(countText) || hasOperator(thresholdText)) &&
                          ((!countText.empty() && countText != std::to_string(*count)) ||
                           thresholdText != std::to_string(*threshold));
    return pool(word, *count + extra.value_or(0), *threshold, extra || computed, source);
}

// [B | digits] DA digits [+ digits]
std::optional<SystemRoll> acquiredSkillCheck(std::string_view word, DiceSource& source) {
    CommandCursor cursor(word);
    // Stays empty both for B and for a missing level, and the two are then treated alike.
    std::optional<std::int64_t> level;
    // After B no digits are read, so "B2DA3" is refused at the DA.
    if (!cursor.take('B')) {
        const std::string_view digits = cursor.digits();
        if (!digits.empty())
            level = cappedDecimal(digits, kLargeNumber);
    }
    if (!cursor.take("DA"))
        return std::nullopt;
    const std::string_view ability = cursor.digits();
    if (ability.empty())
        return std::nullopt;
    std::int64_t bonus = 0;
    if (cursor.take('+')) {
        const std::string_view digits = cursor.digits();
        if (digits.empty())
            return std::nullopt;
        bonus = cappedDecimal(digits, kLargeNumber);
    }
    if (!cursor.atEnd())
        return std::nullopt;
    // Without a level one die is rolled, but nothing is added to the ability, hence the two
    // different defaults. "2DA3+1" gives 3 dice against 5, and "BDA3" gives 1 die against 3. A
    // written level of 0 gives no dice, which pool() answers.
    const std::int64_t dice = level.value_or(1) + bonus;
    const std::int64_t threshold = level.value_or(0) + cappedDecimal(ability, kLargeNumber);
    return pool(word, dice, threshold, true, source);
}

class Emoklore final : public GameSystem {
public:
    std::string_view id() const override { return "Emoklore"; }
    std::string_view displayName() const override { return "エモクロアTRPG"; }
    std::string_view helpText() const override {
        return "エモクロアTRPG (Emoklore) のダイスコマンド\n"
               "2DM<=5  d10 を 2 個振り、5 以下の数を数える (1 は 2 つ、10 は -1)\n"
               "2DM<=5E1  ダイスを 1 個追加\n"
               "2DA3  取得技能レベル 2、能力値 3 の判定。BDA3 はベース技能、2DA3+1 はダイス 1 "
               "個追加\n"
               "先頭に S でシークレットダイス (SDM<=5)。一般のダイスコマンドも使えます";
    }
    bool beginsWithKeyword(std::string_view word) const override {
        // The count before DM may be arithmetic or empty, so operators are skipped here. The level
        // before DA is plain digits, so the loop further down skips digits alone.
        const std::size_t countEnd = countRunEnd(word, 0);
        if (word.substr(countEnd).starts_with("DM<="))
            return true;
        if (word.starts_with("BDA"))
            return true;
        std::size_t digits = 0;
        while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9')
            ++digits;
        return word.substr(digits).starts_with("DA");
    }
    std::optional<SystemRoll> roll(std::string_view word, DiceSource& source) const override {
        // skillCheck() returns none before any die is drawn, so trying the second form costs no
        // rolls. A refusal or a certain failure is still a result and ends the search.
        if (std::optional<SystemRoll> rolled = skillCheck(word, source))
            return rolled;
        return acquiredSkillCheck(word, source);
    }
};

} // namespace

// Created when first asked for, then shared; being const and without fields, it can serve several
// callers at once.
const GameSystem& emoklore() {
    static const Emoklore system;
    return system;
}

} // namespace tablelink::systems
