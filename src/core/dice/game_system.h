#pragma once
// A game system: the dice commands one tabletop game adds to the general ones, each system in a
// file of its own under systems/, all of them listed in game_systems.cpp.
//
// Every line goes through the same steps before a system sees it (system_roller.cpp): full-width
// folding, the first word alone, brackets of plain arithmetic replaced by their value ("CC(-1)"
// is "CC-1"), upper case, and an "S" before a keyword of the system taken as the secret mark.
// A system is handed that word and answers whether it is one of its commands.

#include "core/dice/dice_refusal.h"
#include "core/dice/dice_source.h"
#include "core/dice/general_roll_style.h"

#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

// A command of a system, rolled: its result text ("(1D100<=60) ＞ 1 ＞ 決定的成功/スペシャル"),
// or the limit that kept it from being rolled.
struct SystemRoll {
    std::string text;
    std::optional<DiceRefusal> refusal;
};

class GameSystem {
public:
    virtual ~GameSystem() = default;

    // "Cthulhu": what `serve --system` and `/system` take.
    virtual std::string_view id() const = 0;
    // "クトゥルフ神話TRPG": what the table is told.
    virtual std::string_view displayName() const = 0;
    // Its commands in a few lines, for a player who types "help".
    virtual std::string_view helpText() const = 0;

    // True when `word` begins with one of its command words, so that an "S" before it is the
    // secret mark ("SCC<=50") and not part of the command.
    virtual bool beginsWithKeyword(std::string_view word) const = 0;
    // None when `word` is no command of this system; then the general commands are tried. The
    // dice come from `source` in the order the game draws them.
    virtual std::optional<SystemRoll> roll(std::string_view word, DiceSource& source) const = 0;

    // How the general commands read at this system's table.
    virtual GeneralRollStyle generalRolls() const { return {}; }
};

} // namespace tablelink
