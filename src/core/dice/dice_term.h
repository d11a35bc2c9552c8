#pragma once
// One group of like dice, "5D10KH3": how many, how many faces, which of them count.

#include "core/dice/dice_source.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tablelink {

enum class DiceKeep { All, Highest, Lowest, DropHighest, DropLowest };

// Counts as parsed; past the limits until checkDiceLimits has passed the command.
struct DiceTerm {
    std::int64_t count = 0;
    std::int64_t faces = 0;
    DiceKeep keep = DiceKeep::All;
    std::int64_t keepCount = 0; // the number after KH, KL, DH or DL
};

// How many of the dice add to the sum: keeping more than were rolled keeps them all, dropping
// more drops them all.
std::int64_t keptDice(const DiceTerm& term);

// "5D10KH3", or "3B6" with the letter 'B'.
std::string diceTermText(const DiceTerm& term, char letter);

struct RolledDice {
    std::vector<int> values; // as rolled; sorted ascending when some are kept or dropped
    std::int64_t sum = 0;    // of the kept ones
};

// Rolls the dice one by one in order; the term must be within the limits. `sorted` shows them
// ascending also when all are kept.
RolledDice rollDiceTerm(const DiceTerm& term, DiceSource& source, bool sorted = false);

// "5,2,4"
std::string joinedDice(const std::vector<int>& values);

} // namespace tablelink
