/*
 * Rolls one dice command and prints its result, or lists the game systems. The dice are either a
 * given list of values or the random source, and rollWithinDiceBudget takes both alike. Results go
 * to `out` and complaints to `err`, and the status is 0 or 1. When the text is no command,
 * whyNotACommand goes over it again to find the most specific reason.
 */
#include "cli/roll_command.h"

#include "core/base/typed_words.h"
#include "core/dice/dice_line_bounds.h"
#include "core/dice/dice_refusal.h"
#include "core/dice/fixed_dice_source.h"
#include "core/dice/game_systems.h"
#include "core/dice/system_dice_source.h"

#include <cctype>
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

// Why `typed` reads as chat and not as a command, in a sentence of its own.
std::string whyNotACommand(std::string_view typed, const GameSystem* system) {
    // An empty text and one of blanks alone both end here, since skipping the blanks reaches the
    // end.
    const std::size_t start = blanksEnd(typed, 0);
    if (start == typed.size())
        return "the text is empty";
    if (start > 0)
        return "a command stands at the very start of the text, and this one starts with a blank";
    const std::string_view word = typed.substr(0, wordEnd(typed, 0));
    std::string upper(word);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.starts_with("OPEN#"))
        return "OPEN#N reveals secret roll N at a table; it rolls nothing";
    // Tries the text on the other systems by rolling it with throwaway random dice, so the source
    // of runRollCommand is not touched. The current system is skipped because it has already
    // declined. The first system to yield an outcome is named, even if that outcome is a refusal.
    for (const GameSystem* other : gameSystems()) {
        SystemDiceSource dice;
        if (other != system && rollWithinDiceBudget(typed, dice, other))
            return "it is a command of the game system " + std::string(other->id()) +
                   ": tablelink roll --system " + std::string(other->id()) + " '" +
                   std::string(typed) + "'";
    }
    std::string reason = "'" + std::string(word) +
                         "' begins no dice command: a command is dice (2D6, 1D100<=50, 3B6>=4, "
                         "5D10KH3, D66), choice[...], C(...), x3 before one, or S before one for "
                         "a secret roll";
    if (system != nullptr)
        reason += ", or one of " + std::string(system->id()) + "'s own";
    return reason + "; the text after the first blank is a comment";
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
    // Given values that do not fit the dice rolled surface as an exception, which becomes status 1
    // here.
    try {
        outcome = rollWithinDiceBudget(options.command, *source, system);
    } catch (const DiceSequenceError& error) {
        err << "tablelink: --dice: " << error.what() << '\n';
        return 1;
    }
    // No outcome means the text is no command; an outcome with a refusal means it is one, but past
    // a limit. Only an outcome without a refusal reaches the printing below.
    if (!outcome) {
        err << "tablelink: roll: not a dice command: " << options.command << '\n'
            << "tablelink: roll: " << whyNotACommand(options.command, system) << '\n';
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
