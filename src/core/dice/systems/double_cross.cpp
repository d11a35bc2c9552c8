// Double Cross 3rd (and 2nd) edition: success rolls whose dice explode at the critical value.
//
//   10DX+5@8   (10DX8+5) ＞ 10[1,1,2,2,4,5,6,7,7,8]+10[10]+7[7]+5 ＞ 32
//   5DX7+4     the critical value may also be written straight after DX
//   3DX@5>=14  (3DX5>=14) ＞ 10[2,9,10]+3[1,3] ＞ 13 ＞ 失敗
//   8D         (8D10) ＞ 43[7,7,4,1,6,7,2,9] ＞ 43         a die without sides is a d10 here

#include "core/base/checked_math.h"
#include "core/dice/dice_limits.h"
#include "core/dice/game_system.h"
#include "core/dice/integer_expr.h"
#include "core/dice/systems/command_reading.h"

#include <algorithm>
#include <vector>

namespace tablelink::systems {

namespace {

// At 10 a die explodes on its highest face alone.
constexpr int kDefaultCritical = 10;
// A critical value of 2 explodes nine dice in ten: the rounds must end somewhere.
constexpr std::int64_t kMaxDiceDrawn = 10'000;

// Starts with the values of a bare "N DX"; the readers overwrite just what the word spells out.
// Without a target the total is shown unjudged.
struct SuccessRoll {
    std::int64_t count = 0;
    std::int64_t critical = kDefaultCritical;
    std::int64_t modifier = 0;
    std::optional<std::int64_t> target;
};

// ">=" or "=>" and an expression, the rest of the word; true when there is none.
bool readTarget(CommandCursor& cursor, SuccessRoll& roll) {
    if (cursor.atEnd())
        return true;
    if (!cursor.take(">=") && !cursor.take("=>"))
        return false;
    // The whole rest must be one expression, so stray characters after the target make it
    // unreadable.
    roll.target = evaluateIntegerExpr(cursor.rest());
    // Moves to the end of the word, which the callers check with atEnd().
    cursor.moveTo(cursor.position() + cursor.rest().size());
    return roll.target.has_value();
}

// Returns false for arithmetic without a value, such as "+7/0", and true when no modifier is
// there. `read` tells those two kinds of true apart.
bool readModifier(CommandCursor& cursor, SuccessRoll& roll, bool& read) {
    const std::optional<CommandCursor::Modifier> modifier = cursor.modifier();
    if (!modifier)
        return true;
    read = true;
    if (!modifier->value)
        return false;
    roll.modifier = *modifier->value;
    return true;
}

// Same contract as readModifier(). Once the '@' is taken a number must follow, or the word is
// refused.
bool readCritical(CommandCursor& cursor, SuccessRoll& roll, bool& read) {
    if (!cursor.take('@'))
        return true;
    read = true;
    const std::optional<std::int64_t> critical = cursor.signedValue();
    if (!critical)
        return false;
    roll.critical = *critical;
    return true;
}

// After "N DX": [@crit] [modifier] or [modifier] [@crit], then [>= target].
std::optional<SuccessRoll> withAtSign(CommandCursor cursor, SuccessRoll roll) {
    // These flags make the second try for '@' depend on the first. "+5@8" finds no '@', reads the
    // modifier, then finds it; in "@8+5@7" the second '@' stays unread and readTarget() refuses
    // it.
    bool critical = false;
    bool modifier = false;
    if (!readCritical(cursor, roll, critical) || !readModifier(cursor, roll, modifier))
        return std::nullopt;
    if (!critical && !readCritical(cursor, roll, critical))
        return std::nullopt;
    if (!readTarget(cursor, roll) || !cursor.atEnd())
        return std::nullopt;
    return roll;
}

// After "N DX": [digits] [modifier] [>= target].
std::optional<SuccessRoll> withDigits(CommandCursor cursor, SuccessRoll roll) {
    const std::string_view digits = cursor.digits();
    // Without digits the critical value stays at its default.
    if (!digits.empty())
        roll.critical = cappedDecimal(digits, kLargeNumber);
    bool modifier = false;
    if (!readModifier(cursor, roll, modifier) || !readTarget(cursor, roll) || !cursor.atEnd())
        return std::nullopt;
    return roll;
}

// Puts the critical value straight after DX however it was written, so "10DX+5@8" is shown as
// "(10DX8+5)".
std::string echoOf(const SuccessRoll& roll) {
    std::string echo = '(' + std::to_string(roll.count) + "DX" + std::to_string(roll.critical) +
                       modifierText(roll.modifier);
    if (roll.target)
        echo += ">=" + std::to_string(*roll.target);
    return echo + ')';
}

SystemRoll rolled(const SuccessRoll& roll, DiceSource& source) {
    const std::string echo = echoOf(roll);
    // At 1 or below every die would explode in every round. A value above 10 is accepted and
    // simply explodes none.
    if (roll.critical < 2)
        return {joinedSteps({echo, "クリティカル値が低すぎます。2以上を指定してください。"}), {}};
    if (roll.count == 0)
        return {joinedSteps({echo, "自動失敗"}), {}};
    // Checked before the first draw. The later limit on drawn dice covers the explosions.
    if (roll.count > kMaxDicePerRoll)
        return {{}, DiceRefusal::TooManyDice};
    std::string rounds;
    std::int64_t sum = 0;
    std::int64_t drawn = 0;
    bool fumble = false;
    for (std::int64_t dice = roll.count; dice > 0;) {
        // The round is counted before it is rolled, so the limit is not exceeded even by the last
        // round.
        drawn += dice;
        if (drawn > kMaxDiceDrawn)
            return {{}, DiceRefusal::TooManyDice};
        std::vector<int> values;
        for (std::int64_t i = 0; i < dice; ++i)
            values.push_back(source.roll(10));
        // Sorted for display, and so that back() is the highest die.
        std::sort(values.begin(), values.end());
        // `rounds` is empty in the first round alone, so later rounds cannot change this. All dice
        // showing 1 is a fumble, and as the critical value is at least 2, none of them explodes
        // and the loop ends.
        if (rounds.empty())
            fumble = values.back() == 1;
        const auto exploded =
            std::count_if(values.begin(), values.end(), [&](int v) { return v >= roll.critical; });
        // A round with an explosion is worth 10 whatever its highest die. With a critical value of
        // 8, a highest die of 8 gives 10, the one die rerolled as 10 gives another 10, and a last
        // 7 ends it: 27, and 32 with a modifier of 5.
        const int value = exploded > 0 ? 10 : values.back();
        sum += value;
        if (!rounds.empty())
            rounds += '+';
        rounds += std::to_string(value) + '[' + joinedValues(values, ",") + ']';
        // The exploded dice alone are rolled again; with none left the loop ends.
        dice = exploded;
    }
    rounds += modifierText(roll.modifier);
    // The dice sum is small, but the modifier comes from the command's arithmetic and may be close
    // to the limit of 64 bits.
    const std::optional<std::int64_t> achieved = checkedAdd(sum, roll.modifier);
    if (!achieved)
        return {{}, DiceRefusal::NumberTooLarge};
    // A fumble is worth 0 whatever the modifier, and below it fails even against a target of 0 or
    // less.
    const std::string shown = fumble ? std::string("0 (ファンブル)") : std::to_string(*achieved);
    if (!roll.target)
        return {joinedSteps({echo, rounds, shown}), {}};
    const bool success = !fumble && *achieved >= *roll.target;
    return {joinedSteps({echo, rounds, shown, success ? "成功" : "失敗"}), {}};
}

class DoubleCross final : public GameSystem {
public:
    std::string_view id() const override { return "DoubleCross"; }
    std::string_view displayName() const override { return "ダブルクロス2nd,3rd"; }
    std::string_view helpText() const override {
        return "ダブルクロス2nd,3rd (DoubleCross) のダイスコマンド\n"
               "10DX  10 個の d10 で判定 (クリティカル値 10)\n"
               "10DX+5@8  修正値 +5、クリティカル値 8 (10DX8+5 とも書けます)\n"
               "10DX@8>=20  達成値 20 以上で成功\n"
               "8D  面の数を書かないダイスは d10\n"
               "先頭に S でシークレットダイス (S10DX)。一般のダイスコマンドも使えます";
    }
    // At least one digit is required: "DX" without a count is left to others.
    bool beginsWithKeyword(std::string_view word) const override {
        std::size_t digits = 0;
        while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9')
            ++digits;
        return digits > 0 && word.substr(digits).starts_with("DX");
    }
    std::optional<SystemRoll> roll(std::string_view word, DiceSource& source) const override {
        CommandCursor cursor(word);
        const std::string_view count = cursor.digits();
        if (count.empty() || !cursor.take("DX"))
            return std::nullopt;
        SuccessRoll roll;
        roll.count = cappedDecimal(count, kLargeNumber);
        // Both readers get copies of the cursor and of the roll, so a failed first attempt leaves
        // nothing behind for the second. "5DX7+4" fails here because the 7 is no '@', modifier or
        // target, and is then read by withDigits().
        std::optional<SuccessRoll> read = withAtSign(cursor, roll);
        if (!read)
            read = withDigits(cursor, roll);
        if (!read)
            return std::nullopt;
        return rolled(*read, source);
    }
    GeneralRollStyle generalRolls() const override {
        GeneralRollStyle style;
        // Lets a general roll such as "8D" be read as "8D10".
        style.bareDieFaces = 10;
        return style;
    }
};

} // namespace

const GameSystem& doubleCross() {
    static const DoubleCross system;
    return system;
}

} // namespace tablelink::systems
