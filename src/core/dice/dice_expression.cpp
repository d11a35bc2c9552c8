/*
 * Builds expression trees in a flat list, then prints or rolls them by walking down from a root
 * index. Operands have to be added before the node that uses them, since the node stores the
 * indexes their adding returned. Printing and rolling follow the same shape, but rolling also
 * returns a value and the dice beneath it. Rolling relies on the limits having been checked first:
 * its arithmetic unwraps checked results and throws if one is missing.
 */
#include "core/dice/dice_expression.h"

#include "core/base/checked_math.h"

#include <utility>

namespace tablelink {

namespace {

// Subtract and Negate share a sign; the position in the text tells them apart.
char symbolOf(DiceExpression::Op op) {
    switch (op) {
    case DiceExpression::Op::Add:
        return '+';
    case DiceExpression::Op::Subtract:
    case DiceExpression::Op::Negate:
        return '-';
    case DiceExpression::Op::Multiply:
        return '*';
    case DiceExpression::Op::Divide:
        return '/';
    default:
        return '?';
    }
}

// An operation outside these four leaves the result empty, and value() then throws
// std::bad_optional_access, as it does for a failed checked operation.
std::int64_t apply(DiceExpression::Op op, std::int64_t left, std::int64_t right) {
    std::optional<std::int64_t> result;
    switch (op) {
    case DiceExpression::Op::Add:
        result = checkedAdd(left, right);
        break;
    case DiceExpression::Op::Subtract:
        result = checkedSubtract(left, right);
        break;
    case DiceExpression::Op::Multiply:
        result = checkedMultiply(left, right);
        break;
    case DiceExpression::Op::Divide:
        result = checkedFloorDivide(left, right);
        break;
    default:
        break;
    }
    // The limits check has bounded every value of the expression, so this holds.
    return result.value();
}

} // namespace

// Nodes are only appended, so an index stays valid while the list grows; a reference from node()
// may not.
int DiceExpression::add(Node node) {
    m_nodes.push_back(std::move(node));
    return static_cast<int>(m_nodes.size()) - 1;
}

int DiceExpression::addNumber(std::optional<std::int64_t> value) {
    Node node;
    node.number = value;
    return add(node);
}

int DiceExpression::addDice(const DiceTerm& term) {
    Node node;
    node.op = Op::Dice;
    node.dice = term;
    return add(node);
}

int DiceExpression::addUnary(Op op, int operand) {
    Node node;
    node.op = op;
    node.left = operand;
    return add(node);
}

int DiceExpression::addBinary(Op op, int left, int right) {
    Node node;
    node.op = op;
    node.left = left;
    node.right = right;
    return add(node);
}

bool DiceExpression::hasDice(int id) const {
    const Node& n = node(id);
    switch (n.op) {
    case Op::Number:
        return false;
    case Op::Dice:
        return true;
    case Op::Negate:
    case Op::Group:
        return hasDice(n.left);
    // The remaining operations are the four with two operands.
    default:
        return hasDice(n.left) || hasDice(n.right);
    }
}

// Brackets come only from Group nodes: Multiply over a Group of 2D6+1 and the number 2 prints
// "(2D6+1)*2". Without the Group it would read "2D6+1*2", so precedence is not restored here.
std::string DiceExpression::text(int id) const {
    const Node& n = node(id);
    switch (n.op) {
    case Op::Number:
        return n.number ? std::to_string(*n.number) : std::string("?");
    case Op::Dice:
        return diceTermText(n.dice, 'D');
    case Op::Negate:
        return symbolOf(n.op) + text(n.left);
    case Op::Group:
        return '(' + text(n.left) + ')';
    default:
        return text(n.left) + symbolOf(n.op) + text(n.right);
    }
}

DiceExpression::Rolled DiceExpression::roll(int id, DiceSource& source, bool sortedDice) const {
    const Node& n = node(id);
    switch (n.op) {
    case Op::Number:
        // Throws for a number too large to hold, which the limits check refuses beforehand.
        return {n.number.value(), std::to_string(n.number.value()), {}};
    case Op::Dice: {
        RolledDice dice = rollDiceTerm(n.dice, source, sortedDice);
        // The text is made before the values are moved out: dice 5 and 3, both kept, show as
        // "8[5,3]".
        std::string text = std::to_string(dice.sum) + '[' + joinedDice(dice.values) + ']';
        return {dice.sum, std::move(text), std::move(dice.values)};
    }
    case Op::Negate: {
        Rolled operand = roll(n.left, source, sortedDice);
        return {checkedNegate(operand.value).value(), symbolOf(n.op) + operand.text,
                std::move(operand.dice)};
    }
    case Op::Group: {
        Rolled operand = roll(n.left, source, sortedDice);
        return {operand.value, '(' + operand.text + ')', std::move(operand.dice)};
    }
    default: {
        // Two statements, so that the left dice are rolled first.
        Rolled left = roll(n.left, source, sortedDice);
        const Rolled right = roll(n.right, source, sortedDice);
        // The right dice follow the left ones, matching the order in the text. For 2D6+1 with 5
        // and 3 rolled, the result is 9, "8[5,3]+1" and the dice {5, 3}.
        left.dice.insert(left.dice.end(), right.dice.begin(), right.dice.end());
        return {apply(n.op, left.value, right.value), left.text + symbolOf(n.op) + right.text,
                std::move(left.dice)};
    }
    }
}

} // namespace tablelink
