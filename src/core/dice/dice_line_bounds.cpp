#include "core/dice/dice_line_bounds.h"

#include "core/base/utf8_text.h"
#include "core/dice/dice_bot_text.h"
#include "core/dice/dice_roller.h"
#include "core/dice/dice_words.h"

#include <algorithm>
#include <vector>

namespace tablelink {

using dice::kStepSeparator;

namespace {

// Past the budget every die shows 1, which ends every way a roll can go on (no die explodes), so
// that the roll still says what it was (secret or not) before its lines are refused.
class BudgetedDice final : public DiceSource {
public:
    explicit BudgetedDice(DiceSource& source) : m_source(source) {}
    int roll(int faces) override { return spend() ? m_source.roll(faces) : 1; }
    int rollDigit() override { return spend() ? m_source.rollDigit() : 1; }
    bool spent() const { return m_spent; }

private:
    bool spend() {
        if (m_left == 0) {
            m_spent = true;
            return false;
        }
        --m_left;
        return true;
    }

    DiceSource& m_source;
    int m_left = kMaxDicePerLine;
    bool m_spent = false;
};

constexpr std::string_view kEllipsis = "…";
// A step is not cut below this many characters: it would say nothing.
constexpr std::size_t kShortestStep = 8;
// How far a cut moves to fall beside a comma, so that no number is cut in two.
constexpr std::size_t kCommaReach = 12;

// The byte where each character of `text` begins, and its size at the end.
std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < text.size(); pos += utf8Step(text, pos).length)
        starts.push_back(pos);
    starts.push_back(text.size());
    return starts;
}

// `text` in `characters` characters (at least 2), the ellipsis among them: "5,2,4,…,3,1".
std::string elidedMiddle(std::string_view text, std::size_t characters) {
    const std::vector<std::size_t> starts = characterStarts(text);
    const std::size_t count = starts.size() - 1;
    if (count <= characters)
        return std::string(text);
    const std::size_t kept = characters - 1;
    std::size_t headEnd = starts[kept - kept / 2];
    std::size_t tailBegin = starts[count - kept / 2];
    const std::size_t comma = text.rfind(',', headEnd - 1);
    if (comma != std::string_view::npos && headEnd - comma <= kCommaReach)
        headEnd = comma + 1;
    const std::size_t nextComma = text.find(',', tailBegin);
    if (nextComma != std::string_view::npos && nextComma - tailBegin <= kCommaReach)
        tailBegin = nextComma;
    std::string out(text.substr(0, headEnd));
    out += kEllipsis;
    out += text.substr(tailBegin);
    return out;
}

std::vector<std::string> stepsOf(std::string_view result) {
    std::vector<std::string> steps;
    for (std::size_t pos = 0;;) {
        const std::size_t next = result.find(kStepSeparator, pos);
        steps.emplace_back(result.substr(pos, next - pos));
        if (next == std::string_view::npos)
            return steps;
        pos = next + kStepSeparator.size();
    }
}

std::string joined(const std::vector<std::string>& steps) {
    std::string text;
    for (const std::string& step : steps) {
        if (&step != &steps.front())
            text += kStepSeparator;
        text += step;
    }
    return text;
}

} // namespace

std::optional<DiceOutcome> rollWithinDiceBudget(std::string_view typed, DiceSource& source,
                                                const GameSystem* system) {
    return rollWithinDiceBudget(TypedDice(typed), source, system);
}

std::optional<DiceOutcome> rollWithinDiceBudget(const TypedDice& typed, DiceSource& source,
                                                const GameSystem* system) {
    BudgetedDice dice(source);
    std::optional<DiceOutcome> outcome = rollDice(typed, dice, system);
    if (dice.spent()) {
        if (!outcome)
            outcome.emplace();
        outcome->lines.clear();
        outcome->refusal = DiceRefusal::TooManyDiceInLine;
    }
    return outcome;
}

std::vector<std::string> boundedResults(const std::vector<std::string>& results,
                                        std::string_view name, std::string_view tag) {
    const std::size_t frame = characterCount(diceBotLine(name, tag));
    const std::size_t room =
        kMaxResultLineCharacters > frame ? kMaxResultLineCharacters - frame : 0;
    std::vector<std::string> bounded;
    for (const std::string& result : results)
        bounded.push_back(elidedResult(result, room));
    return bounded;
}

std::size_t characterCount(std::string_view text) {
    return characterStarts(text).size() - 1;
}

std::string elidedResult(std::string_view result, std::size_t maxCharacters) {
    std::size_t total = characterCount(result);
    if (total <= maxCharacters)
        return std::string(result);
    // The command comes first and stays; of the rest, the longest step is the list of dice.
    std::vector<std::string> steps = stepsOf(result);
    while (total > maxCharacters && steps.size() > 1) {
        const auto longest =
            std::max_element(steps.begin() + 1, steps.end(), [](const auto& a, const auto& b) {
                return characterCount(a) < characterCount(b);
            });
        const std::size_t length = characterCount(*longest);
        if (length <= kShortestStep)
            break;
        const std::size_t excess = total - maxCharacters;
        *longest = elidedMiddle(*longest,
                                length > excess + kShortestStep ? length - excess : kShortestStep);
        total = characterCount(joined(steps));
    }
    const std::string text = joined(steps);
    return total <= maxCharacters ? text
                                  : elidedMiddle(text, std::max<std::size_t>(maxCharacters, 2));
}

} // namespace tablelink
