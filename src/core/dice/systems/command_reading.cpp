/*
 * Gives the game systems a common way to read their command words and to write their results. A
 * cursor moves through one word from left to right, and its reading methods hand back views into
 * that word or values worked out from them. The helpers after it turn numbers and result parts
 * into the text a table sees, and joinedSteps puts the same separator between the parts.
 */
#include "core/dice/systems/command_reading.h"

#include "core/base/checked_math.h"
#include "core/dice/dice_words.h"
#include "core/dice/integer_expr.h"

namespace tablelink::systems {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isRoundingLetter(char c) {
    return c == 'U' || c == 'C' || c == 'R' || c == 'F';
}

} // namespace

bool CommandCursor::take(char c) {
    if (peek() != c)
        return false;
    ++m_pos;
    return true;
}

// Takes the whole text or nothing: on a partial match the cursor doesn't move.
bool CommandCursor::take(std::string_view text) {
    if (!rest().starts_with(text))
        return false;
    m_pos += text.size();
    return true;
}

std::string_view CommandCursor::digits() {
    const std::size_t start = m_pos;
    while (isDigit(peek()))
        ++m_pos;
    return m_word.substr(start, m_pos - start);
}

// The end of signs and a number or a bracket pair, or `pos` when none is there.
std::size_t CommandCursor::operandEnd(std::size_t pos) const {
    // Signs alone are no operand, nor is a '(' without a ')' after it; both give back `pos`, by
    // which the callers tell that nothing was found. A bracket runs to the first ')'.
    std::size_t end = pos;
    while (end < m_word.size() && (m_word[end] == '+' || m_word[end] == '-'))
        ++end;
    if (end < m_word.size() && m_word[end] == '(') {
        const std::size_t close = m_word.find(')', end);
        return close == std::string_view::npos ? pos : close + 1;
    }
    const std::size_t digitsStart = end;
    while (end < m_word.size() && isDigit(m_word[end]))
        ++end;
    return end == digitsStart ? pos : end;
}

// Takes the longest run of signed terms from the cursor. In "+5/2U-1>=9" it reads "+5", then "/2"
// with its rounding letter, then "-1", and stops at '>': the text is "+5/2U-1" and the value 3-1 =
// 2.
std::optional<CommandCursor::Modifier> CommandCursor::modifier() {
    const std::size_t start = m_pos;
    std::size_t pos = m_pos;
    while (pos < m_word.size() && (m_word[pos] == '+' || m_word[pos] == '-')) {
        std::size_t end = operandEnd(pos + 1);
        if (end == pos + 1)
            break;
        while (end + 1 < m_word.size() && (m_word[end] == '*' || m_word[end] == '/')) {
            const bool divides = m_word[end] == '/';
            const std::size_t next = operandEnd(end + 1);
            // An operator with no operand after it is left in the word: "+5*" takes "+5", and the
            // '*' stays for the caller.
            if (next == end + 1)
                break;
            end = next;
            if (divides && end < m_word.size() && isRoundingLetter(m_word[end]))
                ++end;
        }
        pos = end;
    }
    if (pos == start)
        return std::nullopt;
    m_pos = pos;
    const std::string_view text = m_word.substr(start, pos - start);
    // The outer optional tells whether a modifier is there, the inner one whether it has a value:
    // "+4/0" is taken from the word but has none.
    return Modifier{text, evaluateIntegerExpr(text)};
}

// None can mean that no operand is here, with the cursor unmoved, or that the operand has no
// value, with the cursor past it.
std::optional<std::int64_t> CommandCursor::signedValue() {
    const std::size_t end = operandEnd(m_pos);
    if (end == m_pos)
        return std::nullopt;
    const std::string_view text = m_word.substr(m_pos, end - m_pos);
    m_pos = end;
    return evaluateIntegerExpr(text);
}

// Returns as soon as the value passes the cap, so the length of the digits can't overflow it. An
// empty text gives 0, and for that reason skillPair checks for empty digits itself.
std::int64_t cappedDecimal(std::string_view digits, std::int64_t cap) {
    std::int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        if (value > cap)
            return cap;
    }
    return value;
}

// Reads "(70,2)" as 70 and 2, and only at the very end of the word. On failure the cursor stays
// behind the parts that matched, so a caller can't simply try another reading from it.
std::optional<SkillPair> skillPair(CommandCursor& cursor) {
    if (!cursor.take('('))
        return std::nullopt;
    const std::string_view first = cursor.digits();
    if (first.empty() || !cursor.take(','))
        return std::nullopt;
    const std::string_view second = cursor.digits();
    if (second.empty() || !cursor.take(')') || !cursor.atEnd())
        return std::nullopt;
    return SkillPair{cappedDecimal(first, kLargeNumber), cappedDecimal(second, kLargeNumber)};
}

// `succeeded` is how many of the two checks passed. A roll of 35 against 50 and 30 with 1 passed
// gives the steps "(1d100<=50,30)", then "35[" with both levels and "]", then "部分的成功".
std::string combinationText(int roll, const SkillPair& skills, std::string_view firstLevel,
                            std::string_view secondLevel, int succeeded) {
    const std::string_view overall = succeeded == 2   ? "成功"
                                     : succeeded == 1 ? "部分的成功"
                                                      : "失敗";
    const std::string command =
        "(1d100<=" + std::to_string(skills.first) + ',' + std::to_string(skills.second) + ')';
    const std::string parts =
        std::to_string(roll) + '[' + std::string(firstLevel) + ',' + std::string(secondLevel) + ']';
    return joinedSteps({command, parts, overall});
}

// Zero gives no text at all, so it can be appended without a check. A negative value brings its
// own '-', and just the '+' has to be added.
std::string modifierText(std::int64_t value) {
    if (value == 0)
        return {};
    return (value > 0 ? "+" : "") + std::to_string(value);
}

std::string joinedValues(const std::vector<int>& values, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += separator;
        text += std::to_string(values[i]);
    }
    return text;
}

std::string joinedSteps(std::initializer_list<std::string_view> steps) {
    std::string text;
    for (const std::string_view step : steps) {
        // The separator depends on the text so far, not on the index, so empty steps at the start
        // leave no stray separator.
        if (!text.empty())
            text += dice::kStepSeparator;
        text += step;
    }
    return text;
}

int rollDigit(DiceSource& source) {
    return source.rollDigit();
}

} // namespace tablelink::systems
