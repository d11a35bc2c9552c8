#pragma once
// What one typed line may cost the serving station, whatever rolls it (the general commands or a
// game system's): at most kMaxDicePerLine dice across its repetitions, and DiceBot lines of at
// most kMaxResultLineCharacters characters each. A long result keeps its command and its total
// or verdict and loses the middle of its longest step, the list of dice, to a "…".

#include "core/dice/dice_command_text.h"
#include "core/dice/dice_outcome.h"
#include "core/dice/dice_source.h"
#include "core/dice/game_system.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

inline constexpr int kMaxDicePerLine = 1000;
inline constexpr std::size_t kMaxResultLineCharacters = 2000;

// `typed` rolled (rollDice) over `source` with at most kMaxDicePerLine dice: past them its
// results are refused (DiceRefusal::TooManyDiceInLine), and a secret roll stays secret.
std::optional<DiceOutcome> rollWithinDiceBudget(std::string_view typed, DiceSource& source,
                                                const GameSystem* system);
std::optional<DiceOutcome> rollWithinDiceBudget(const TypedDice& typed, DiceSource& source,
                                                const GameSystem* system);
// Each result within the bound of the DiceBot line of `name` that shows it with `tag`.
std::vector<std::string> boundedResults(const std::vector<std::string>& results,
                                        std::string_view name, std::string_view tag);

// Code points, a byte that is not UTF-8 counting as one.
std::size_t characterCount(std::string_view text);

// `result` ("(2D6) ＞ 8[5,3] ＞ 8") in at most `maxCharacters` characters.
std::string elidedResult(std::string_view result, std::size_t maxCharacters);

} // namespace tablelink
