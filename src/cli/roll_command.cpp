#include "cli/roll_command.h"

#include "core/dice/dice_bot_text.h"
#include "core/dice/dice_line_bounds.h"
#include "core/dice/dice_roller.h"
#include "core/dice/fixed_dice_source.h"
#include "core/dice/system_dice_source.h"

#include <memory>
#include <ostream>
#include <string>

namespace tablelink {

int runRollCommand(std::string_view command, std::optional<std::string_view> diceValues,
                   std::ostream& out, std::ostream& err) {
    std::unique_ptr<DiceSource> source;
    if (diceValues) {
        auto values = parseDiceValues(*diceValues);
        if (!values) {
            err << "tablelink: --dice takes numbers separated by commas: " << *diceValues << '\n';
            return 1;
        }
        source = std::make_unique<FixedDiceSource>(std::move(*values));
    } else {
        source = std::make_unique<SystemDiceSource>();
    }
    std::optional<DiceOutcome> outcome;
    try {
        outcome = rollWithinDiceBudget(*source,
                                       [&](DiceSource& dice) { return rollDice(command, dice); });
    } catch (const DiceSequenceError& error) {
        err << "tablelink: --dice: " << error.what() << '\n';
        return 1;
    }
    if (!outcome)
        return 1;
    if (outcome->notice) {
        err << "tablelink: " << diceNoticeText(*outcome->notice) << '\n';
        return 1;
    }
    // Printed only once every die has rolled: a sequence running out prints nothing.
    // Bounded as at a table, for a roller whose name is empty.
    const std::size_t room = kMaxResultLineCharacters - characterCount(diceBotLine("", ""));
    for (const std::string& line : outcome->lines)
        out << elidedResult(line, room) << '\n';
    out.flush();
    return 0;
}

} // namespace tablelink
