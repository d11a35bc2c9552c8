#pragma once
// Integer arithmetic over dice terms and numbers, "(2D6+1)*2": its normalised text, and a roll of
// it that shows every term. Nodes live in one list and name their operands by index.

#include "core/dice/dice_source.h"
#include "core/dice/dice_term.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tablelink {

class DiceExpression {
public:
    enum class Op { Number, Dice, Negate, Group, Add, Subtract, Multiply, Divide };

    struct Node {
        Op op = Op::Number;
        std::optional<std::int64_t> number; // Number: none when too large to hold
        DiceTerm dice;                      // Dice
        int left = -1;                      // the operand of Negate and Group
        int right = -1;
    };

    struct Rolled {
        std::int64_t value = 0;
        std::string text;      // "8[5,3]+1"
        std::vector<int> dice; // every die rolled, in the order of the terms
    };

    int addNumber(std::optional<std::int64_t> value);
    int addDice(const DiceTerm& term);
    int addUnary(Op op, int operand);
    int addBinary(Op op, int left, int right);

    const Node& node(int id) const { return m_nodes[static_cast<std::size_t>(id)]; }
    const std::vector<Node>& nodes() const { return m_nodes; }
    bool hasDice(int id) const;

    // "2D6+1", numbers by their value.
    std::string text(int id) const;
    // Rolls the dice terms from left to right. Only for an expression that checkDiceLimits passed,
    // so that no value overflows and no divisor is 0. `sortedDice` shows each term's dice
    // ascending.
    Rolled roll(int id, DiceSource& source, bool sortedDice = false) const;

private:
    int add(Node node);

    std::vector<Node> m_nodes;
};

} // namespace tablelink
