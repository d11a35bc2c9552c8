// Call of Cthulhu, 7th edition: percentile rolls with bonus and penalty dice and success levels.
//
//   CC<=53         (1D100<=53) ボーナス・ペナルティダイス[0] ＞ 52 ＞ 52 ＞ レギュラー成功
//   CC(2)<=73      (1D100<=73) ボーナス・ペナルティダイス[2] ＞ 20, 100, 50 ＞ 20 ＞ ハード成功
//   CC<=53h        a letter R H E C sets the difficulty: judged pass or fail at half of 53
//   CC             (1D100) ＞ 19
//   CBR(70,30)     (1d100<=70,30) ＞ 50[レギュラー成功,失敗] ＞ 部分的成功

#include "core/dice/game_system.h"
#include "core/dice/systems/command_reading.h"

#include <algorithm>
#include <vector>

namespace tablelink::systems {

namespace {

// Applies to bonus and penalty alike. It bounds the loop in skillRoll() to 101 tens dice.
constexpr std::int64_t kMaxBonusDice = 100;

// isSuccessLevel() recognises failures by their text, so the level functions must return these
// constants and not differently worded failures.
constexpr std::string_view kCritical = "クリティカル";
constexpr std::string_view kFumble = "ファンブル";
constexpr std::string_view kFailure = "失敗";

// Takes the difficulty after a letter has lowered it: 80 with H is judged at 40, so a 96 is a
// fumble there, though it is not at 80.
std::int64_t fumbleFloor(std::int64_t difficulty) {
    return difficulty < 50 ? 96 : 100;
}

// The order decides. A 1 is critical even at difficulty 0, and a 100 is a fumble even at
// difficulty 120. The rest goes from hardest to easiest: at 53 the limits are 10, 26 and 53, so a
// 26 is a hard success and a 27 a regular one.
std::string_view fullLevel(std::int64_t roll, std::int64_t difficulty) {
    if (roll == 1)
        return kCritical;
    if (roll >= fumbleFloor(difficulty))
        return kFumble;
    if (roll <= difficulty / 5)
        return "イクストリーム成功";
    if (roll <= difficulty / 2)
        return "ハード成功";
    if (roll <= difficulty)
        return "レギュラー成功";
    return kFailure;
}

// For difficulties set by a letter, where the limit already holds the halving or the fifth. At
// difficulty 0, from the letter C, a roll of 1 is the one success left.
std::string_view passOrFail(std::int64_t roll, std::int64_t difficulty) {
    if (roll == 1)
        return kCritical;
    if (roll >= fumbleFloor(difficulty))
        return kFumble;
    return roll <= difficulty ? std::string_view("成功") : kFailure;
}

// Compares the characters, not the addresses. Any text but the two failures counts as success,
// criticals included.
bool isSuccessLevel(std::string_view level) {
    return level != kFailure && level != kFumble;
}

// CC [+|-digits] [<= digits [R|H|E|C]]
std::optional<SystemRoll> skillRoll(CommandCursor cursor, DiceSource& source) {
    // A plus is looked for when no minus was found, so "+-2" leaves the minus unread and is
    // refused for want of digits.
    const bool penalty = cursor.take('-');
    const bool withSign = penalty || cursor.take('+');
    const std::string_view bonusDigits = cursor.digits();
    if (withSign && bonusDigits.empty())
        return std::nullopt;
    // The digits are capped before the sign is applied, so the negation cannot overflow.
    std::int64_t bonus = cappedDecimal(bonusDigits, kLargeNumber);
    if (penalty)
        bonus = -bonus;
    std::int64_t difficulty = 0;
    std::optional<char> letter;
    if (cursor.take("<=")) {
        const std::string_view digits = cursor.digits();
        if (digits.empty())
            return std::nullopt;
        difficulty = cappedDecimal(digits, kLargeNumber);
        // peek() gives '\0' at the end of the word, which matches none of the letters.
        const char next = cursor.peek();
        if (next == 'R' || next == 'H' || next == 'E' || next == 'C') {
            letter = next;
            cursor.take(next);
        }
    }
    if (!cursor.atEnd())
        return std::nullopt;
    // Fixed before the letter changes the difficulty. C sets it to 0, and E turns a skill of 3
    // into 0, yet both must still be judged. A written target of 0 counts as no target.
    const bool hasTarget = difficulty > 0;
    // Both divisions round down: 53 becomes 26 with H and 10 with E. R changes no number and
    // merely selects the pass or fail judgement.
    if (hasTarget && letter == 'H')
        difficulty /= 2;
    else if (hasTarget && letter == 'E')
        difficulty /= 5;
    else if (hasTarget && letter == 'C')
        difficulty = 0;
    // With neither target nor bonus a single hundred-sided die is enough. A bonus without a target
    // goes on to the digit dice below.
    if (bonus == 0 && !hasTarget)
        return SystemRoll{joinedSteps({"(1D100)", std::to_string(source.roll(100))}), {}};
    // Answered with a message instead of none, so the word still counts as a command. It comes
    // before the first die is drawn.
    if (bonus < -kMaxBonusDice || bonus > kMaxBonusDice)
        return SystemRoll{"ボーナス・ペナルティダイスの値は-100以上、100以下としてください", {}};
    std::vector<int> tens;
    // One tens die belongs to the plain roll, hence `<=`: a bonus of 2 draws three.
    for (std::int64_t i = 0; i <= std::abs(bonus); ++i)
        tens.push_back(rollDigit(source));
    const int units = rollDigit(source);
    std::vector<int> candidates;
    for (const int ten : tens) {
        const int candidate = ten * 10 + units;
        // Two zeros mean 100 and must be converted before the comparison, or the worst roll would
        // win as the lowest. Tens of 2, 0 and 5 with units of 0 give 20, 100 and 50, and a bonus
        // then takes the 20.
        candidates.push_back(candidate == 0 ? 100 : candidate);
    }
    // Low rolls are good, so a bonus takes the lowest candidate and a penalty the highest. With 0
    // there is one candidate and both would agree.
    const int roll = bonus >= 0 ? *std::min_element(candidates.begin(), candidates.end())
                                : *std::max_element(candidates.begin(), candidates.end());
    // Shows the difficulty as judged, so 53 with H appears as 26.
    const std::string command =
        (hasTarget ? "(1D100<=" + std::to_string(difficulty) + ')' : std::string("(1D100)")) +
        " ボーナス・ペナルティダイス[" + std::to_string(bonus) + ']';
    const std::string shownCandidates = joinedValues(candidates, ", ");
    const std::string shownRoll = std::to_string(roll);
    if (!hasTarget)
        return SystemRoll{joinedSteps({command, shownCandidates, shownRoll}), {}};
    const std::string_view level =
        letter ? passOrFail(roll, difficulty) : fullLevel(roll, difficulty);
    return SystemRoll{joinedSteps({command, shownCandidates, shownRoll, level}), {}};
}

// CBR( digits , digits ): one roll, a full level for each skill.
std::optional<SystemRoll> combinationRoll(CommandCursor cursor, DiceSource& source) {
    const std::optional<SkillPair> skills = skillPair(cursor);
    if (!skills)
        return std::nullopt;
    const int roll = source.roll(100);
    // The fumble range depends on the skill, so one roll can fumble for one and merely fail for
    // the other: a 97 against 70 and 30 is a failure and a fumble. Neither counts as a success.
    const std::string_view first = fullLevel(roll, skills->first);
    const std::string_view second = fullLevel(roll, skills->second);
    return SystemRoll{combinationText(roll, *skills, first, second,
                                      int(isSuccessLevel(first)) + int(isSuccessLevel(second))),
                      {}};
}

class Cthulhu7th final : public GameSystem {
public:
    std::string_view id() const override { return "Cthulhu7th"; }
    std::string_view displayName() const override { return "新クトゥルフ神話TRPG"; }
    std::string_view helpText() const override {
        return "新クトゥルフ神話TRPG (Cthulhu7th) のダイスコマンド\n"
               "CC<=技能値  技能ロール "
               "(レギュラー/ハード/イクストリーム成功、クリティカル、ファンブル)\n"
               "CC(2)<=技能値  ボーナスダイス 2 個、CC(-1)<=技能値  ペナルティダイス 1 個\n"
               "CC<=技能値H  難易度 R (レギュラー) H (ハード) E (イクストリーム) C (クリティカル)\n"
               "CBR(技能値,技能値)  組み合わせロール\n"
               "先頭に S でシークレットダイス (SCC<=50)。一般のダイスコマンドも使えます";
    }
    // A test of the prefix alone; whether the whole word can be read is for roll() to say.
    bool beginsWithKeyword(std::string_view word) const override {
        for (const std::string_view keyword :
             {"CC", "CBR", "FAR", "BMR", "BMS", "PH", "MA", "FCL", "FCM"}) {
            if (word.starts_with(keyword))
                return true;
        }
        return false;
    }
    std::optional<SystemRoll> roll(std::string_view word, DiceSource& source) const override {
        CommandCursor cursor(word);
        if (cursor.take("CC"))
            return skillRoll(cursor, source);
        if (cursor.take("CBR"))
            return combinationRoll(cursor, source);
        return std::nullopt;
    }
};

} // namespace

// The one shared instance, built at the first call. It has no fields, so concurrent callers share
// nothing that changes.
const GameSystem& cthulhu7th() {
    static const Cthulhu7th system;
    return system;
}

} // namespace tablelink::systems
