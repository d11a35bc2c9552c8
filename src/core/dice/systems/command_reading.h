#pragma once
// What the game systems' commands share: reading a command word, the arithmetic written after a
// dice count, and the texts of their results.

#include "core/dice/dice_source.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink::systems {

// A position in one upper-case command word.
class CommandCursor {
public:
    explicit CommandCursor(std::string_view word) : m_word(word) {}

    bool atEnd() const { return m_pos == m_word.size(); }
    char peek() const { return m_pos < m_word.size() ? m_word[m_pos] : '\0'; }
    std::string_view rest() const { return m_word.substr(m_pos); }
    std::size_t position() const { return m_pos; }
    void moveTo(std::size_t pos) { m_pos = pos; }
    bool take(char c);
    bool take(std::string_view text);
    // The run of decimal digits that follows, empty when none does.
    std::string_view digits();
    // "+5*2-3", "+7/2U", "+4+-4": terms that each begin with + or -, and the value of them all.
    // None when no term follows; `value` is none when the arithmetic has no value (a division by
    // 0), which makes a command chat.
    struct Modifier {
        std::string_view text;
        std::optional<std::int64_t> value;
    };
    std::optional<Modifier> modifier();
    // Signs, then a number or a bracketed expression: "8", "-1", "+(2*3)". None when none
    // follows or it has no value.
    std::optional<std::int64_t> signedValue();

private:
    std::size_t operandEnd(std::size_t pos) const;

    std::string_view m_word;
    std::size_t m_pos = 0;
};

// Larger than any target or count a game uses: the numbers a command's text holds are capped
// here, so that sums of them cannot overflow.
inline constexpr std::int64_t kLargeNumber = 1'000'000'000'000;

// The two skills of a combination roll, "(70,30)", capped; none unless the word ends after them.
struct SkillPair {
    std::int64_t first = 0;
    std::int64_t second = 0;
};
std::optional<SkillPair> skillPair(CommandCursor& cursor);
// "(1d100<=70,30) ＞ 31[成功,失敗] ＞ 部分的成功": one roll judged against both skills, and
// whether both, one or neither succeeded.
std::string combinationText(int roll, const SkillPair& skills, std::string_view firstLevel,
                            std::string_view secondLevel, int succeeded);

// Decimal digits as a number no larger than `cap`.
std::int64_t cappedDecimal(std::string_view digits, std::int64_t cap);

// "" for 0, "+5", "-3".
std::string modifierText(std::int64_t value);
// The values joined by `separator`: "1,2,3" or "1, 2, 3".
std::string joinedValues(const std::vector<int>& values, std::string_view separator);
// The parts joined by " ＞ ".
std::string joinedSteps(std::initializer_list<std::string_view> steps);

// A ten-sided die read as a digit, its 10 as 0.
int rollDigit(DiceSource& source);

} // namespace tablelink::systems
