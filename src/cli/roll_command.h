#pragma once
// `tablelink roll [--system ID] COMMAND [--dice V,V,...]`: one dice command rolled and its result
// printed, the text that follows "DiceBot : NAME " at a table of that game system, one line per
// roll. `tablelink roll --list-systems`: "ID<TAB>display name" per game system.

#include "cli/headless_options.h"

#include <iosfwd>

namespace tablelink {

// 0 after printing the result on `out`. 1 when the command is no dice command (said on `err`,
// with why the text reads as chat),
// when it is past a limit (its notice on `err`), and when the dice values are not a list of
// numbers or do not fit the dice rolled (the reason on `err`); nothing goes to `out` then.
// Without dice values the dice come from the system's random source.
int runRollCommand(const RollOptions& options, std::ostream& out, std::ostream& err);

} // namespace tablelink
