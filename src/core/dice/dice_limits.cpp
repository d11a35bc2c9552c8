/*
 * Refuses a parsed command whose roll could be too big, overflow or divide by zero, before any die
 * is thrown. The repeat count is tested first, then the number and faces of the dice, then the
 * arithmetic of the root and of the check's target. The arithmetic is judged by computing the
 * lowest and highest value of every part from the leaves up, so an expression that passes cannot
 * fail on an unlucky roll. The first refusal found is the one returned.
 */
#include "core/dice/dice_limits.h"

#include "core/base/checked_math.h"

#include <algorithm>
#include <array>
#include <limits>
#include <variant>
#include <vector>

namespace tablelink {

namespace {

// The smallest and largest value a part of an expression can take over all dice.
struct Range {
    // Both ends are included; a plain number has low equal to high.
    std::int64_t low = 0;
    std::int64_t high = 0;
};

using Op = DiceExpression::Op;

// The range of every value an operation on two ranges can give: at a corner, because + - * and
// floor division by a divisor of one sign are monotonic in each operand.
std::optional<Range> cornersOf(Op op, Range left, Range right) {
    // For [-2, 3] * [4, 5] the corners are -8, -10, 12 and 15, so the range is [-10, 15]. Both
    // ends of both sides are needed, as a negative factor turns the order round.
    std::array<std::optional<std::int64_t>, 4> corners;
    const std::array<std::int64_t, 2> lefts = {left.low, left.high};
    const std::array<std::int64_t, 2> rights = {right.low, right.high};
    std::size_t i = 0;
    for (std::int64_t a : lefts) {
        for (std::int64_t b : rights) {
            switch (op) {
            case Op::Add:
                corners[i++] = checkedAdd(a, b);
                break;
            case Op::Subtract:
                corners[i++] = checkedSubtract(a, b);
                break;
            case Op::Multiply:
                corners[i++] = checkedMultiply(a, b);
                break;
            // Divide, the only other operation with two operands. The caller has already refused a
            // divisor range that holds 0.
            default:
                corners[i++] = checkedFloorDivide(a, b);
                break;
            }
        }
    }
    // Starts inside out, so that the first corner replaces both ends.
    Range range{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()};
    for (const std::optional<std::int64_t>& corner : corners) {
        // One overflowing corner refuses the whole operation, even if the other three fit.
        if (!corner) {
            return std::nullopt;
        }
        range.low = std::min(range.low, *corner);
        range.high = std::max(range.high, *corner);
    }
    return range;
}

// Runs after the dice checks, so a dice term's range is small.
class RangeCheck {
public:
    explicit RangeCheck(const DiceExpression& expression) : m_expression(expression) {}

    std::optional<Range> rangeOf(int id);
    // Meaningful only after rangeOf returned none.
    DiceRefusal fault() const { return m_fault; }

private:
    std::optional<Range> fail(DiceRefusal fault) {
        m_fault = fault;
        return std::nullopt;
    }

    const DiceExpression& m_expression;
    DiceRefusal m_fault = DiceRefusal::NumberTooLarge;
};

std::optional<Range> RangeCheck::rangeOf(int id) {
    const DiceExpression::Node& node = m_expression.node(id);
    switch (node.op) {
    case Op::Number:
        if (!node.number) {
            return fail(DiceRefusal::NumberTooLarge);
        }
        return Range{*node.number, *node.number};
    case Op::Dice: {
        // The lowest total is a 1 on every kept die and the highest is full faces on each: two
        // kept six-sided dice give [2, 12].
        const std::int64_t kept = keptDice(node.dice);
        return Range{kept, kept * node.dice.faces};
    }
    case Op::Group:
        return rangeOf(node.left);
    case Op::Negate: {
        const std::optional<Range> operand = rangeOf(node.left);
        if (!operand) {
            return std::nullopt;
        }
        // Negation swaps the ends: [2, 12] becomes [-12, -2]. The smallest int64 has no positive
        // counterpart, so negating it fails.
        const std::optional<std::int64_t> low = checkedNegate(operand->high);
        const std::optional<std::int64_t> high = checkedNegate(operand->low);
        if (!low || !high) {
            return fail(DiceRefusal::NumberTooLarge);
        }
        return Range{*low, *high};
    }
    default: {
        const std::optional<Range> left = rangeOf(node.left);
        if (!left) {
            return std::nullopt;
        }
        const std::optional<Range> right = rangeOf(node.right);
        if (!right) {
            return std::nullopt;
        }
        // Refuses a divisor that could be 0 on some roll, not only one that is: 1D6-3 ranges over
        // [-2, 3]. What passes has one sign, which cornersOf needs for its corners to be the
        // extremes.
        if (node.op == Op::Divide && right->low <= 0 && right->high >= 0) {
            return fail(DiceRefusal::DivisionByZero);
        }
        const std::optional<Range> range = cornersOf(node.op, *left, *right);
        if (!range) {
            return fail(DiceRefusal::NumberTooLarge);
        }
        return range;
    }
    }
}

std::optional<DiceRefusal> checkRange(const DiceExpression& expression, int root) {
    RangeCheck check(expression);
    if (!check.rangeOf(root)) {
        return check.fault();
    }
    return std::nullopt;
}

std::optional<DiceRefusal> checkDice(const std::vector<DiceTerm>& terms, std::int64_t extraDice) {
    std::int64_t total = extraDice;
    for (const DiceTerm& term : terms) {
        // A sum that overflows becomes the largest int64, so it still lands above the limit
        // instead of wrapping round.
        total = checkedAdd(total, term.count).value_or(std::numeric_limits<std::int64_t>::max());
    }
    if (total > kMaxDicePerRoll) {
        return DiceRefusal::TooManyDice;
    }
    // Runs after the total, so a roll with too many dice and bad faces is refused for the number
    // of dice.
    for (const DiceTerm& term : terms) {
        if (term.faces < 1 || term.faces > kMaxFaces) {
            return DiceRefusal::FacesOutOfRange;
        }
    }
    return std::nullopt;
}

// Reads the whole node list, not just the part under one root, so dice anywhere in the expression
// count.
std::vector<DiceTerm> diceTermsOf(const DiceExpression& expression) {
    std::vector<DiceTerm> terms;
    for (const DiceExpression::Node& node : expression.nodes()) {
        if (node.op == Op::Dice) {
            terms.push_back(node.dice);
        }
    }
    return terms;
}

// Looks at a single repetition; the repeat count does not multiply the dice total.
std::optional<DiceRefusal> checkRoll(const DiceCommand& command) {
    const DiceExpression& expression = command.expression;
    if (const auto* each = std::get_if<EachDieRoll>(&command.roll)) {
        if (const std::optional<DiceRefusal> notice = checkDice(each->terms, 0)) {
            return notice;
        }
    } else {
        // D66 has no dice node in the expression, so its two dice are added by hand.
        const std::int64_t d66Dice = std::holds_alternative<D66Roll>(command.roll) ? 2 : 0;
        if (const std::optional<DiceRefusal> notice = checkDice(diceTermsOf(expression), d66Dice)) {
            return notice;
        }
    }
    std::optional<DiceCheck> check;
    if (const auto* sum = std::get_if<SumRoll>(&command.roll)) {
        if (const std::optional<DiceRefusal> notice = checkRange(expression, sum->root)) {
            return notice;
        }
        check = sum->check;
    } else if (const auto* each = std::get_if<EachDieRoll>(&command.roll)) {
        check = each->check;
    } else if (const auto* calc = std::get_if<CalcRoll>(&command.roll)) {
        return checkRange(expression, calc->root);
    }
    // A target of "?" has no node to check. Choice and D66 rolls carry no check and pass here.
    return check && !check->unknown ? checkRange(expression, check->target) : std::nullopt;
}

} // namespace

std::optional<DiceRefusal> checkDiceLimits(const DiceCommand& command) {
    // A command without a repetition skips this test, while "x0" is refused.
    if (command.repeat && (*command.repeat < 1 || *command.repeat > kMaxRepeat)) {
        return DiceRefusal::RepeatOutOfRange;
    }
    return checkRoll(command);
}

} // namespace tablelink
