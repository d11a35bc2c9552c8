#pragma once
// Dice commands at the start of a typed chat text (the part after "name : "). The commands, the
// form of their results and their limits:
//
//   2D6          (2D6) ＞ 8[5,3] ＞ 8                one die alone, 1D6, shows no brackets
//   1D8+1D4-2    (1D8+1D4-2) ＞ 6[6]+3[3]-2 ＞ 7     + - * / and brackets, / rounding down
//   1d6>=1+2     (1D6>=3) ＞ 3 ＞ 成功                >= <= > < = <>, the target computed first
//   3B6>=4       (3B6>=4) ＞ 5,2,4 ＞ 成功数2         each die apart
//   5D10KH3      (5D10KH3) ＞ 21[2,3,5,8,8] ＞ 21     KH KL DH DL, the dice shown sorted
//   D66          (D66) ＞ 61                         D66A smaller first, D66D larger first
//   choice[a,b]  (choice[a,b]) ＞ b
//   C(10*3+2)    c(10*3+2) ＞ 32
//   x3 2D6       #1 (2D6) ＞ …, #2 …, #3 …
//   S2D6         (2D6) ＞ 8[5,3] ＞ 8                secret (told apart by the table); Sx3 2D6 too
//
// Letters in any case, full-width forms as half-width ones; the text after the first blank is a
// comment. Anything else is chat. A table's game system adds its own commands and may change how
// these are shown and judged (general_roll_style.h).

#include "core/dice/dice_command_text.h"
#include "core/dice/dice_outcome.h"
#include "core/dice/dice_source.h"
#include "core/dice/game_system.h"
#include "core/dice/general_roll_style.h"

#include <optional>
#include <string_view>

namespace tablelink {

// None when `typed` does not begin with a dice command: one of `system`'s first, then a general
// one. A command past a limit gives a notice and rolls nothing. Errors of the source (a fixed
// sequence running out) pass through.
std::optional<DiceOutcome> rollDice(std::string_view typed, DiceSource& source,
                                    const GameSystem* system = nullptr);
std::optional<DiceOutcome> rollDice(const TypedDice& typed, DiceSource& source,
                                    const GameSystem* system = nullptr);
// The general commands alone, shown and judged in `style`.
std::optional<DiceOutcome> rollGeneralDice(std::string_view typed, DiceSource& source,
                                           const GeneralRollStyle& style);
std::optional<DiceOutcome> rollGeneralDice(const TypedDice& typed, DiceSource& source,
                                           const GeneralRollStyle& style);

} // namespace tablelink
