// Call of Cthulhu, 6th edition: percentile rolls against a skill.
//
//   CC<=60  CCB<=60      (1D100<=60) ＞ 1 ＞ 決定的成功/スペシャル      B: the 5 % rules
//   CC(94)<=98           (1D100<=98) 故障ナンバー[94] ＞ 100 ＞ 致命的失敗/故障
//   CC                   (1D100) ＞ 37                          no target: no judgement
//   RES(12-10)  RESB…    (1d100<=60) ＞ 12 ＞ スペシャル             active minus passive
//   CBR(70,30)  CBRB…    (1d100<=70,30) ＞ 31[成功,失敗] ＞ 部分的成功

#include "core/dice/game_system.h"
#include "core/dice/integer_expr.h"
#include "core/dice/systems/command_reading.h"

#include <algorithm>

namespace tablelink::systems {

namespace {

// The 1 % rules of the plain keyword, the 5 % rules of the keyword with B.
struct PercentileRules {
    // Highest roll that is critical, provided the roll also meets its target.
    int criticalLimit = 1;
    // Lowest roll that is a fumble, provided the roll has failed.
    int fumbleFloor = 100;
};

// With B the criticals run from 1 to 5 and the fumbles from 96 to 100; without it they are 1 and
// 100 alone.
PercentileRules rulesFor(bool fivePercent) {
    return fivePercent ? PercentileRules{5, 96} : PercentileRules{1, 100};
}

// The flags can be set together: a roll of 1 is succeeded, special and critical at once. textOf()
// relies on this to pick a combined text.
struct Judgement {
    bool succeeded = false;
    bool special = false;
    bool critical = false;
    bool fumble = false;
    bool malfunction = false;
};

// A `broken` of 0 means that there is no malfunction number, which is how RES and CBR call this.
Judgement judge(std::int64_t roll, std::int64_t target, PercentileRules rules,
                std::int64_t broken = 0) {
    // A fifth of the target, rounded down: 60 gives 12. The lower bound of 1 keeps a roll of 1
    // special for targets below 5, where the division gives 0.
    const std::int64_t specialLimit = std::clamp<std::int64_t>(target / 5, 1, 100);
    Judgement judged;
    // A roll of 100 fails even against a target of 150. Fumbles are looked for among failures
    // alone, so under the 5 % rules a 97 against a target of 98 is a success and a 97 against 60
    // is a fumble.
    if (roll <= target && roll <= 99) {
        judged.succeeded = true;
        judged.special = roll <= specialLimit;
        judged.critical = roll <= rules.criticalLimit;
    } else {
        judged.fumble = roll >= rules.fumbleFloor;
    }
    // Comes last because a malfunction overrides success but keeps a fumble. With 94 as the number
    // and 98 as the target, a 95 loses its success and reads as a malfunction, while a 100 is both
    // fumble and malfunction.
    if (broken > 0 && roll >= broken) {
        judged.malfunction = true;
        judged.succeeded = judged.special = judged.critical = false;
    }
    return judged;
}

// Tests the combinations before their parts, since a critical has `succeeded` set too. Critical
// without special occurs under the 5 % rules: a 4 against 10 is critical, but the special limit
// there is 2.
std::string_view textOf(const Judgement& judged) {
    if (judged.critical && judged.special)
        return "決定的成功/スペシャル";
    if (judged.critical)
        return "決定的成功";
    if (judged.special)
        return "スペシャル";
    if (judged.succeeded)
        return "成功";
    if (judged.malfunction && judged.fumble)
        return "致命的失敗/故障";
    if (judged.malfunction)
        return "故障";
    if (judged.fumble)
        return "致命的失敗";
    return "失敗";
}

bool isTargetCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '*' || c == '/' || c == ',' ||
           c == '.';
}

// CC [B] [broken] [<= target]
std::optional<SystemRoll> skillRoll(CommandCursor cursor, DiceSource& source) {
    // The parts are taken in their written order, B, then the malfunction number, then the target.
    // A part out of place is left unread and fails the atEnd() check below.
    const PercentileRules rules = rulesFor(cursor.take('B'));
    // The digits must follow directly; no bracket is consumed here.
    const std::int64_t broken = cappedDecimal(cursor.digits(), kLargeNumber);
    std::optional<std::int64_t> target;
    if (cursor.take("<=")) {
        const std::string_view text = cursor.rest();
        if (text.empty() || !std::all_of(text.begin(), text.end(), isTargetCharacter))
            return std::nullopt;
        // An unreadable target ("50+", "5/0") rolls without judgement, as players know it.
        target = evaluateIntegerExpr(text).value_or(0);
        // The expression was read from a view, which does not advance the cursor. Without this
        // step the atEnd() check would refuse every word with a target.
        cursor.moveTo(cursor.position() + text.size());
    }
    // Refuse before rolling, so that a word which is no command draws nothing from the source.
    if (!cursor.atEnd())
        return std::nullopt;
    const int roll = source.roll(100);
    // A target of 0 or less is treated like a missing one. The malfunction number then goes unused
    // as well.
    if (!target || *target <= 0)
        return SystemRoll{joinedSteps({"(1D100)", std::to_string(roll)}), {}};
    std::string command = "(1D100<=" + std::to_string(*target) + ')';
    if (broken > 0)
        command += " 故障ナンバー[" + std::to_string(broken) + ']';
    return SystemRoll{
        joinedSteps({command, std::to_string(roll), textOf(judge(roll, *target, rules, broken))}),
        {}};
}

// RES [B] [-] digits: the difference of active and passive.
std::optional<SystemRoll> resistanceRoll(CommandCursor cursor, DiceSource& source) {
    const PercentileRules rules = rulesFor(cursor.take('B'));
    // One minus and one run of digits are accepted. A subtraction still written out, such as
    // "12-10", stops at the second minus and is refused.
    const bool negative = cursor.take('-');
    const std::string_view digits = cursor.digits();
    if (digits.empty() || !cursor.atEnd())
        return std::nullopt;
    // The cap keeps the multiplication by 5 below within 64 bits.
    const std::int64_t difference = cappedDecimal(digits, kLargeNumber) * (negative ? -1 : 1);
    // Equal sides give 50 and each point of difference moves it by 5: a difference of 2 gives 60.
    const std::int64_t target = 5 * difference + 50;
    const std::string command = "(1d100<=" + std::to_string(target) + ')';
    // Outside 5 to 95 the result is fixed and no die is drawn. A difference of -9 still rolls
    // against 5, while -10 gives 0 and fails outright; 9 rolls against 95 and 10 succeeds
    // outright.
    if (target < 5)
        return SystemRoll{joinedSteps({command, "自動失敗"}), {}};
    if (target > 95)
        return SystemRoll{joinedSteps({command, "自動成功"}), {}};
    const int roll = source.roll(100);
    return SystemRoll{
        joinedSteps({command, std::to_string(roll), textOf(judge(roll, target, rules))}), {}};
}

// CBR [B] ( digits , digits ): one roll against two skills.
std::optional<SystemRoll> combinationRoll(CommandCursor cursor, DiceSource& source) {
    const PercentileRules rules = rulesFor(cursor.take('B'));
    const std::optional<SkillPair> skills = skillPair(cursor);
    if (!skills)
        return std::nullopt;
    const int roll = source.roll(100);
    // The same roll is judged twice, so a 31 against 70 and 30 succeeds and fails at once. The
    // number of successes, 0 to 2, is what combinationText() words as the outcome.
    const Judgement first = judge(roll, skills->first, rules);
    const Judgement second = judge(roll, skills->second, rules);
    return SystemRoll{combinationText(roll, *skills, textOf(first), textOf(second),
                                      int(first.succeeded) + int(second.succeeded)),
                      {}};
}

class Cthulhu final : public GameSystem {
public:
    std::string_view id() const override { return "Cthulhu"; }
    std::string_view displayName() const override { return "クトゥルフ神話TRPG"; }
    std::string_view helpText() const override {
        return "クトゥルフ神話TRPG (Cthulhu) のダイスコマンド\n"
               "CC<=技能値  1D100 の技能ロール (決定的成功 1、致命的失敗 100)\n"
               "CCB<=技能値  5% ルール (決定的成功 1〜5、致命的失敗 96〜100)\n"
               "CC(故障ナンバー)<=技能値  故障ナンバー以上で故障\n"
               "RES(能動側-受動側)  RESB(…)  抵抗ロール\n"
               "CBR(技能値,技能値)  CBRB(…)  組み合わせロール\n"
               "先頭に S でシークレットダイス (SCC<=50)。一般のダイスコマンドも使えます";
    }
    // Looks at the prefix alone, so it may accept a word for which roll() then returns none.
    bool beginsWithKeyword(std::string_view word) const override {
        return word.starts_with("CC") || word.starts_with("RES") || word.starts_with("CBR");
    }
    std::optional<SystemRoll> roll(std::string_view word, DiceSource& source) const override {
        CommandCursor cursor(word);
        // take() moves past the keyword, and the reader gets its own copy of the cursor at the
        // first character after it.
        if (cursor.take("CC"))
            return skillRoll(cursor, source);
        if (cursor.take("RES"))
            return resistanceRoll(cursor, source);
        if (cursor.take("CBR"))
            return combinationRoll(cursor, source);
        return std::nullopt;
    }
};

} // namespace

// Built at the first call and shared by all callers afterwards. It holds no state of its own, so
// the reference stays valid for the rest of the program's normal running.
const GameSystem& cthulhu() {
    static const Cthulhu system;
    return system;
}

} // namespace tablelink::systems
