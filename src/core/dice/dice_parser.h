#pragma once
// Dice commands read from their text; the grammar is stated at the top of dice_parser.cpp.

#include "core/dice/dice_command.h"
#include "core/dice/dice_command_text.h"
#include "core/dice/general_roll_style.h"

#include <optional>

namespace tablelink {

// None when the text is not a dice command. Numbers past the limits still parse, so that
// checkDiceLimits can name the limit. Meant for texts within kMaxCommandLength.
std::optional<DiceCommand> parseDiceCommand(const DiceCommandText& text,
                                            const GeneralRollStyle& style = {});

} // namespace tablelink
