#pragma once
// The limits that keep every roll small and quick, and arithmetic that has a result.

#include "core/dice/dice_command.h"
#include "core/dice/dice_refusal.h"

#include <optional>

namespace tablelink {

// None when the command may be rolled: repetition 1..20, at most 200 dice per roll, 1..10,000
// faces, and every value the arithmetic can reach with any dice held in 64 bits with no divisor
// that can be 0. The length limit is the caller's, who has the text.
std::optional<DiceRefusal> checkDiceLimits(const DiceCommand& command);

} // namespace tablelink
