#pragma once
// A line read as a command of the table's game system, before the general commands are tried.

#include "core/dice/dice_outcome.h"
#include "core/dice/dice_source.h"
#include "core/dice/game_system.h"

#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

// None when `typed` is no command of `system` (the general commands may still take it).
// Repetition ("x3 CC<=50", "repeat3 CC<=50") and the secret mark ("SCC<=50", "Sx3 CC<=50") wrap
// a system's commands as they wrap the general ones.
std::optional<DiceOutcome> rollSystemCommand(std::string_view typed, DiceSource& source,
                                             const GameSystem& system);

// Whether `typed` reads as a command of `system`, without a die rolled: what a limit on rolls
// counts at a table with a game system.
bool isSystemCommand(std::string_view typed, const GameSystem& system);

// Every bracket pair that holds nothing but plain arithmetic ("(12-10)", "(8/3U)") replaced by its
// value, innermost first and again until none is left: "CBR(70,(1+1))" is "CBR(70,2)". A pair
// whose arithmetic has no value stays.
std::string withBracketsEvaluated(std::string text);

} // namespace tablelink
