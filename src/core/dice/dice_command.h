#pragma once
// A dice command as parsed, before its limits are checked.

#include "core/dice/dice_expression.h"
#include "core/dice/dice_term.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tablelink {

enum class DiceComparison { GreaterEqual, LessEqual, Greater, Less, Equal, NotEqual };

// ">=7": the target is an expression without dice in the command's expression list.
struct DiceCheck {
    DiceComparison comparison = DiceComparison::GreaterEqual;
    int target = -1;
    bool unknown = false; // ">=?": no target in the list
};

// "2D6+1>=7": the sum, compared when there is a check.
struct SumRoll {
    int root = -1;
    std::optional<DiceCheck> check;
};

// "3B6>=4": each die apart, the successes counted when there is a check.
struct EachDieRoll {
    std::vector<DiceTerm> terms;
    std::optional<DiceCheck> check;
};

// "D66": two six-sided dice read as tens and units.
enum class D66Order { AsRolled, SmallerFirst, LargerFirst };
struct D66Roll {
    D66Order order = D66Order::AsRolled;
};

// "choice[a,b,c]": items as typed.
struct ChoiceRoll {
    std::vector<std::string> items;
};

// "C(10*3+2)": arithmetic alone.
struct CalcRoll {
    int root = -1;
};

using DiceRoll = std::variant<SumRoll, EachDieRoll, D66Roll, ChoiceRoll, CalcRoll>;

struct DiceCommand {
    bool secret = false;
    std::optional<std::int64_t> repeat; // the number of "x3", capped at the largest int64
    DiceExpression expression;          // every root and target above indexes it
    DiceRoll roll;
};

} // namespace tablelink
