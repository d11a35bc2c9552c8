#include "cli/roll_command.h"

#include "core/dice/dice_refusal.h"
#include "core/dice/dice_line_bounds.h"
#include "core/dice/fixed_dice_source.h"
#include "core/dice/game_systems.h"
#include "core/dice/system_dice_source.h"

#include <memory>
#include <ostream>
#include <string>

namespace tablelink {

namespace {

int listSystems(std::ostream& out) {
    for (const GameSystem* system : gameSystems())
        out << system->id() << '\t' << system->displayName() << '\n';
    out.flush();
    return 0;
}

} // namespace

int runRollCommand(const RollOptions& options, std::ostream& out, std::ostream& err) {
    if (options.listSystems)
        return listSystems(out);
    std::unique_ptr<DiceSource> source;
    if (options.dice) {
        auto values = parseDiceValues(*options.dice);
        if (!values) {
            err << "tablelink: --dice takes numbers separated by commas: " << *options.dice << '\n';
            return 1;
        }
        source = std::make_unique<FixedDiceSource>(std::move(*values));
    } else {
        source = std::make_unique<SystemDiceSource>();
    }
    // The options were checked: an id given is a system's.
    const GameSystem* system =
        options.gameSystem.empty() ? nullptr : findGameSystem(options.gameSystem);
    std::optional<DiceOutcome> outcome;
    try {
        outcome = rollWithinDiceBudget(options.command, *source, system);
    } catch (const DiceSequenceError& error) {
        err << "tablelink: --dice: " << error.what() << '\n';
        return 1;
    }
    if (!outcome) {
        err << "tablelink: roll: not a dice command: " << options.command << '\n';
        return 1;
    }
    if (outcome->refusal) {
        err << "tablelink: " << diceRefusalText(*outcome->refusal) << '\n';
        return 1;
    }
    // Printed only once every die has rolled: a sequence running out prints nothing.
    // Bounded as at a table, for a roller whose name is empty.
    for (const std::string& line : boundedResults(outcome->lines, "", ""))
        out << line << '\n';
    out.flush();
    return 0;
}

} // namespace tablelink
