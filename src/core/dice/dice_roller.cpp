/*
 * Turns a typed text into result lines, a refusal, or nothing when it is chat. rollDice tries the
 * game system's own commands first and then the general ones in that system's style. The general
 * path tests the length, parses, checks the limits and only then lets a RollWriter draw dice. That
 * order must stay, because the writer evaluates without checks of its own. Repetitions visit the
 * same parsed roll again, each drawing new dice from the shared source.
 */
#include "core/dice/dice_roller.h"

#include "core/dice/dice_command_text.h"
#include "core/dice/dice_limits.h"
#include "core/dice/dice_parser.h"
#include "core/dice/dice_words.h"
#include "core/dice/system_roller.h"

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

namespace tablelink {

using dice::kFailure;
using dice::kStepSeparator;
using dice::kSuccess;
using dice::kSuccessCount;

namespace {

std::string_view symbolOf(DiceComparison comparison) {
    switch (comparison) {
    case DiceComparison::GreaterEqual:
        return ">=";
    case DiceComparison::LessEqual:
        return "<=";
    case DiceComparison::Greater:
        return ">";
    case DiceComparison::Less:
        return "<";
    case DiceComparison::Equal:
        return "=";
    case DiceComparison::NotEqual:
        return "<>";
    }
    return {};
}

bool holds(DiceComparison comparison, std::int64_t value, std::int64_t target) {
    switch (comparison) {
    case DiceComparison::GreaterEqual:
        return value >= target;
    case DiceComparison::LessEqual:
        return value <= target;
    case DiceComparison::Greater:
        return value > target;
    case DiceComparison::Less:
        return value < target;
    case DiceComparison::Equal:
        return value == target;
    case DiceComparison::NotEqual:
        return value != target;
    }
    return false;
}

// The separator is left out while the text is still empty, so the first step must not be empty;
// the callers put the command there.
std::string joinedSteps(const std::vector<std::string>& steps) {
    std::string text;
    for (const std::string& step : steps) {
        if (!text.empty()) {
            text += kStepSeparator;
        }
        text += step;
    }
    return text;
}

// The judgement of a ">=" roll of exactly two six-sided dice, where a system has one.
std::optional<std::string_view> twoSixesText(const GeneralRollStyle& style,
                                             const DiceExpression& expression,
                                             const DiceCheck& check, const std::vector<int>& dice) {
    if (!style.twoSixes || check.comparison != DiceComparison::GreaterEqual || dice.size() != 2)
        return std::nullopt;
    // The two dice may come from different terms, so each dice node is tested: 1D6+1D8 gets no
    // special judgement.
    for (const DiceExpression::Node& node : expression.nodes()) {
        if (node.op == DiceExpression::Op::Dice && node.dice.faces != 6)
            return std::nullopt;
    }
    // Only the dice count here, not modifiers: 2D6+5 with two ones is a fumble although its value
    // is 7. Totals from 3 to 11 are left to the ordinary comparison.
    const int total = dice[0] + dice[1];
    if (total <= 2)
        return style.twoSixes->fumble;
    if (total >= 12)
        return style.twoSixes->special;
    return std::nullopt;
}

// The visitor for the parsed roll, with one call operator for each kind. It keeps references, so
// the command, source and style must outlive it. It has no changing state of its own, which lets
// one writer serve all repetitions.
class RollWriter {
public:
    RollWriter(const DiceCommand& command, DiceSource& source, const GeneralRollStyle& style)
        : m_expression(command.expression), m_source(source), m_style(style) {}

    std::string operator()(const SumRoll& roll) const;
    std::string operator()(const EachDieRoll& roll) const;
    std::string operator()(const D66Roll& roll) const;
    std::string operator()(const ChoiceRoll& roll) const;
    std::string operator()(const CalcRoll& roll) const;

private:
    // Has no dice, so the source is never asked.
    std::int64_t valueOf(int target) const { return m_expression.roll(target, m_source).value; }
    // The target is shown as its value, so "1D6>=1+2" reads ">=3". An unknown target has no
    // expression to evaluate and is written as "?".
    std::string checkText(const DiceCheck& check) const {
        return std::string(symbolOf(check.comparison)) +
               (check.unknown ? std::string("?") : std::to_string(valueOf(check.target)));
    }

    const DiceExpression& m_expression;
    DiceSource& m_source;
    const GeneralRollStyle& m_style;
};

std::string RollWriter::operator()(const SumRoll& roll) const {
    std::string command = '(' + m_expression.text(roll.root);
    if (roll.check) {
        command += checkText(*roll.check);
    }
    std::vector<std::string> steps = {command + ')'};
    // The expression is rolled once, and its text, value and dice are all taken from that result;
    // a second call would draw other dice.
    const DiceExpression::Rolled rolled =
        m_expression.roll(roll.root, m_source, m_style.sortedSums);
    const DiceExpression::Node& root = m_expression.node(roll.root);
    // For a single die the bracketed step would only repeat the value. 1D6+1 has an addition at
    // its root and 1D6KH1 a keep suffix, so both still show it.
    const bool oneDieAlone = root.op == DiceExpression::Op::Dice && root.dice.count == 1 &&
                             root.dice.keep == DiceKeep::All;
    if (!oneDieAlone) {
        steps.push_back(rolled.text);
    }
    steps.push_back(std::to_string(rolled.value));
    if (roll.check) {
        // The special judgement replaces success or failure and is given even when the target is
        // unknown. Otherwise an unknown target gets no verdict.
        if (const auto judged = twoSixesText(m_style, m_expression, *roll.check, rolled.dice)) {
            steps.emplace_back(*judged);
        } else if (!roll.check->unknown) {
            const bool success =
                holds(roll.check->comparison, rolled.value, valueOf(roll.check->target));
            steps.emplace_back(success ? kSuccess : kFailure);
        }
    }
    return joinedSteps(steps);
}

std::string RollWriter::operator()(const EachDieRoll& roll) const {
    std::string command = "(";
    for (const DiceTerm& term : roll.terms) {
        // Addresses are compared, not values, so that in "2B6+2B6" the second, equal term still
        // gets its plus sign.
        if (&term != &roll.terms.front()) {
            command += '+';
        }
        command += diceTermText(term, 'B');
    }
    if (roll.check) {
        command += checkText(*roll.check);
    }
    // The dice of all terms go into one list, so sorting and counting run across terms. In
    // "2B6+1B10" the three dice are shown and judged together.
    std::vector<int> values;
    for (const DiceTerm& term : roll.terms) {
        const RolledDice rolled = rollDiceTerm(term, m_source);
        values.insert(values.end(), rolled.values.begin(), rolled.values.end());
    }
    if (m_style.sortedEachDie)
        std::sort(values.begin(), values.end());
    std::vector<std::string> steps = {command + ')', joinedDice(values)};
    if (roll.check && !roll.check->unknown) {
        // The target is evaluated once, before the count. With "<=2" and the dice 1, 6, 2 the
        // count is 2.
        const std::int64_t target = valueOf(roll.check->target);
        const auto successes = std::count_if(values.begin(), values.end(), [&](int value) {
            return holds(roll.check->comparison, value, target);
        });
        steps.push_back(std::string(kSuccessCount) + std::to_string(successes));
    }
    return joinedSteps(steps);
}

std::string RollWriter::operator()(const D66Roll& roll) const {
    const int first = m_source.roll(6);
    const int second = m_source.roll(6);
    int tens = first;
    int units = second;
    std::string name = "D66";
    // The style changes only the plain D66; a typed A or D decides for itself. Rolling 6 then 1
    // gives 61 as rolled, 16 when ascending or with A, and 61 with D.
    if (roll.order == D66Order::AsRolled && m_style.d66Ascending) {
        tens = std::min(first, second);
        units = std::max(first, second);
    } else if (roll.order == D66Order::SmallerFirst) {
        tens = std::min(first, second);
        units = std::max(first, second);
        name += 'A';
    } else if (roll.order == D66Order::LargerFirst) {
        tens = std::max(first, second);
        units = std::min(first, second);
        name += 'D';
    }
    return joinedSteps({'(' + name + ')', std::to_string(tens * 10 + units)});
}

std::string RollWriter::operator()(const ChoiceRoll& roll) const {
    std::string command = "(choice[";
    for (const std::string& item : roll.items) {
        if (&item != &roll.items.front()) {
            command += ',';
        }
        command += item;
    }
    // The source answers from 1 to the number of items, hence the minus one for the index. The
    // parser guarantees at least one item, and the length limit keeps the cast within int.
    const int picked = m_source.roll(static_cast<int>(roll.items.size()));
    return joinedSteps({command + "])", roll.items[static_cast<std::size_t>(picked - 1)]});
}

std::string RollWriter::operator()(const CalcRoll& roll) const {
    const std::string command = "c(" + m_expression.text(roll.root) + ')';
    return joinedSteps({command, std::to_string(valueOf(roll.root))});
}

} // namespace

std::optional<DiceOutcome> rollGeneralDice(std::string_view typed, DiceSource& source,
                                           const GeneralRollStyle& style) {
    return rollGeneralDice(TypedDice(typed), source, style);
}

std::optional<DiceOutcome> rollGeneralDice(const TypedDice& typed, DiceSource& source,
                                           const GeneralRollStyle& style) {
    const std::optional<DiceCommandText>& text = typed.command;
    if (!text) {
        return std::nullopt;
    }
    DiceOutcome outcome;
    // The length is tested before parsing, which bounds the parser's work. A long message that
    // does not begin like a command stays chat and gets no notice.
    if (text->folded.size() > static_cast<std::size_t>(kMaxCommandLength)) {
        if (!beginsLikeDiceCommand(text->folded)) {
            return std::nullopt;
        }
        // Nothing has been parsed yet, so the secret mark is read from the first folded character.
        outcome.secret = text->folded.front() == U'S';
        outcome.refusal = DiceRefusal::CommandTooLong;
        return outcome;
    }
    const std::optional<DiceCommand> command = parseDiceCommand(*text, style);
    if (!command) {
        return std::nullopt;
    }
    // Set before the limits are checked, so that the refusal of a secret roll is still marked
    // secret.
    outcome.secret = command->secret;
    outcome.refusal = checkDiceLimits(*command);
    if (outcome.refusal) {
        return outcome;
    }
    const RollWriter writer(*command, source, style);
    // No repetition and "x1" differ: the latter numbers its only line "#1".
    if (!command->repeat) {
        outcome.lines.push_back(std::visit(writer, command->roll));
        return outcome;
    }
    // checkDiceLimits has already confined the repetition to 1..20, which bounds this loop and the
    // lines it adds.
    for (std::int64_t i = 1; i <= *command->repeat; ++i) {
        outcome.lines.push_back('#' + std::to_string(i) + ' ' + std::visit(writer, command->roll));
    }
    return outcome;
}

std::optional<DiceOutcome> rollDice(std::string_view typed, DiceSource& source,
                                    const GameSystem* system) {
    return rollDice(TypedDice(typed), source, system);
}

std::optional<DiceOutcome> rollDice(const TypedDice& typed, DiceSource& source,
                                    const GameSystem* system) {
    if (!system)
        return rollGeneralDice(typed, source, {});
    // Any outcome of the system ends the search, a refusal included; the general commands are
    // tried only when it gives none.
    if (std::optional<DiceOutcome> outcome = rollSystemCommand(typed.typed, source, *system))
        return outcome;
    return rollGeneralDice(typed, source, system->generalRolls());
}

} // namespace tablelink
