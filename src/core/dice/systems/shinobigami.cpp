// Shinobigami: action rolls of 2D6 (or more dice, the two highest counting), special and fumble
// read from the dice alone.
//
//   SG@11#3>=7   (SG@11#3>=7) ＞ 7[3,4] ＞ 7 ＞ 成功
//   4SG+1>=7     (4SG+1@12#2>=7) ＞ [2,3,4,5] ＞ 9[4,5]+1 ＞ 10 ＞ 成功
//   2D6>=5       general rolls of two six-sided dice are judged the same way

#include "core/base/checked_math.h"
#include "core/dice/dice_limits.h"
#include "core/dice/dice_words.h"
#include "core/dice/game_system.h"
#include "core/dice/integer_expr.h"
#include "core/dice/systems/command_reading.h"

#include <algorithm>
#include <vector>

namespace tablelink::systems {

namespace {

// Used by the SG command and by the general 2D6 rolls, so both report with the same words.
constexpr std::string_view kFumble = "ファンブル";
constexpr std::string_view kSpecial = "スペシャル(【生命力】1点か変調一つを回復)";

struct ActionRoll {
    // The count as written, empty when it was left out, so that the echo shows "SG" and not "2SG".
    // It points into the command word, which must outlive this struct.
    std::string_view countText;
    std::int64_t count = 2;
    std::int64_t special = 12;
    std::int64_t fumble = 2;
    std::int64_t modifier = 0;
    std::optional<std::int64_t> target;
};

// "@s" and "#f", each at most once, in either order; true when none follows. `read` tells
// whether one did.
bool readOptions(CommandCursor& cursor, ActionRoll& roll, bool& read) {
    // A repeated option is not taken: the loop ends with the second '@' unread, and the caller
    // refuses the word because of it.
    bool special = false;
    bool fumble = false;
    while (true) {
        if (!special && cursor.take('@')) {
            special = true;
            const std::optional<std::int64_t> value = cursor.signedValue();
            // The sign has been consumed by now, so a missing number refuses the word instead of
            // falling back to the default.
            if (!value)
                return false;
            roll.special = *value;
        } else if (!fumble && cursor.take('#')) {
            fumble = true;
            const std::optional<std::int64_t> value = cursor.signedValue();
            if (!value)
                return false;
            roll.fumble = *value;
        } else {
            break;
        }
    }
    read = special || fumble;
    return true;
}

std::optional<ActionRoll> actionRollOf(std::string_view word) {
    CommandCursor cursor(word);
    ActionRoll roll;
    roll.countText = cursor.digits();
    if (!cursor.take("SG"))
        return std::nullopt;
    if (!roll.countText.empty())
        roll.count = cappedDecimal(roll.countText, kLargeNumber);
    // At least two dice are needed, because rolled() reads the two highest.
    if (roll.count <= 1)
        return std::nullopt;
    // Options may stand before the modifier or after it, but not on both sides. "SG@11+1" and
    // "SG+1@11" are read, while in "SG@11+1#3" the "#3" stays behind and is refused as a target.
    bool options = false;
    if (!readOptions(cursor, roll, options))
        return std::nullopt;
    if (const std::optional<CommandCursor::Modifier> modifier = cursor.modifier()) {
        if (!modifier->value)
            return std::nullopt;
        roll.modifier = *modifier->value;
        if (!options && !readOptions(cursor, roll, options))
            return std::nullopt;
    }
    if (!cursor.atEnd()) {
        if (!cursor.take(">=") && !cursor.take("=>"))
            return std::nullopt;
        // The rest of the word must be one expression, so the cursor need not be moved any
        // further.
        roll.target = evaluateIntegerExpr(cursor.rest());
        if (!roll.target)
            return std::nullopt;
    }
    return roll;
}

SystemRoll rolled(const ActionRoll& roll, DiceSource& source) {
    // Refuses before the first die is drawn.
    if (roll.count > kMaxDicePerRoll)
        return {{}, DiceRefusal::TooManyDice};
    std::vector<int> dice;
    for (std::int64_t i = 0; i < roll.count; ++i)
        dice.push_back(source.roll(6));
    // Sorting upwards puts the two dice that count at the end, and gives the full list its shown
    // order.
    std::sort(dice.begin(), dice.end());
    const int low = dice[dice.size() - 2];
    const int high = dice.back();
    // Without the modifier, because special and fumble are judged on this number. It lies between
    // 2 and 12.
    const std::int64_t diceTotal = low + high;
    // The modifier may be close to the limit of 64 bits, so the sum is checked.
    const std::optional<std::int64_t> total = checkedAdd(diceTotal, roll.modifier);
    if (!total)
        return {{}, DiceRefusal::NumberTooLarge};
    // Writes out the special and fumble values even when they are defaults: "4SG+1>=7" becomes
    // "(4SG+1@12#2>=7)".
    std::string echo = '(' + std::string(roll.countText) + "SG" + modifierText(roll.modifier) +
                       '@' + std::to_string(roll.special) + '#' + std::to_string(roll.fumble);
    if (roll.target)
        echo += ">=" + std::to_string(*roll.target);
    echo += ')';
    std::string text = echo;
    // The number of steps depends on the roll, so they are appended one at a time to `text`.
    auto step = [&text](std::string_view part) {
        text += dice::kStepSeparator;
        text += part;
    };
    // With two dice the next step already shows them both.
    if (roll.count > 2)
        step('[' + joinedValues(dice, ",") + ']');
    step(std::to_string(diceTotal) + '[' + std::to_string(low) + ',' + std::to_string(high) + ']' +
         modifierText(roll.modifier));
    step(std::to_string(*total));
    // Fumble comes first and wins when the chosen limits overlap. Both are decided before the
    // target, so dice of 1 and 1 fumble even if a modifier would reach it. With dice of 4 and 5
    // and +1, 9 is neither by default, and the total of 10 succeeds against 7.
    if (diceTotal <= roll.fumble)
        step(kFumble);
    else if (diceTotal >= roll.special)
        step(kSpecial);
    else if (roll.target)
        step(*total >= *roll.target ? "成功" : "失敗");
    return {text, {}};
}

class ShinobiGami final : public GameSystem {
public:
    std::string_view id() const override { return "ShinobiGami"; }
    std::string_view displayName() const override { return "シノビガミ"; }
    std::string_view helpText() const override {
        return "シノビガミ (ShinobiGami) のダイスコマンド\n"
               "SG>=目標値  行為判定 (2D6、12 でスペシャル、2 でファンブル)\n"
               "SG+1@11#3>=7  修正値 +1、スペシャル値 11、ファンブル値 3\n"
               "3SG>=7  3 個のダイスの高い 2 個で判定\n"
               "2D6>=目標値  一般の 2D6 もスペシャルとファンブルを判定します\n"
               "先頭に S でシークレットダイス (SSG>=7)。一般のダイスコマンドも使えます";
    }
    // The count is optional, so "SG" alone is a keyword. Counts of 0 and 1 pass here and are
    // refused by actionRollOf().
    bool beginsWithKeyword(std::string_view word) const override {
        std::size_t digits = 0;
        while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9')
            ++digits;
        return word.substr(digits).starts_with("SG");
    }
    std::optional<SystemRoll> roll(std::string_view word, DiceSource& source) const override {
        // Reading and rolling are separate steps: a word that cannot be read returns before the
        // source is touched.
        const std::optional<ActionRoll> roll = actionRollOf(word);
        if (!roll)
            return std::nullopt;
        return rolled(*roll, source);
    }
    GeneralRollStyle generalRolls() const override {
        GeneralRollStyle style;
        style.sortedSums = true;
        style.unknownTarget = true;
        style.d66Ascending = true;
        // The fumble text comes first, then the special one; swapped, they would still compile.
        style.twoSixes = TwoDiceJudgement{kFumble, kSpecial};
        return style;
    }
};

} // namespace

// Initialised at the first call and kept afterwards, so callers may hold on to the reference.
const GameSystem& shinobiGami() {
    static const ShinobiGami system;
    return system;
}

} // namespace tablelink::systems
