#pragma once
// `tablelink roll COMMAND [--dice V,V,...]`: one dice command rolled and its result printed, the
// text that follows "DiceBot : NAME " at a table, one line per roll.

#include <iosfwd>
#include <optional>
#include <string_view>

namespace tablelink {

// 0 after printing the result on `out`. 1 when `command` is no dice command (nothing printed),
// when it is past a limit (its notice on `err`), and when `diceValues` is not a list of numbers
// or its values do not fit the dice rolled (the reason on `err`); nothing goes to `out` then.
// Without `diceValues` the dice come from the system's random source.
int runRollCommand(std::string_view command, std::optional<std::string_view> diceValues,
                   std::ostream& out, std::ostream& err);

} // namespace tablelink
