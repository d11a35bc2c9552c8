#pragma once

#include "core/dice/dice_refusal.h"

#include <optional>
#include <string>
#include <vector>

namespace tablelink {

// What a dice command gave: result texts, "(2D6) ＞ 8[5,3] ＞ 8", one per roll ("#1 (2D6) ＞ …"
// for each roll of "x3 2D6"), or the refusal of a limit and no result at all.
struct DiceOutcome {
    std::vector<std::string> lines;
    bool secret = false; // typed with the S prefix; set with a refusal too
    std::optional<DiceRefusal> refusal;
};

} // namespace tablelink
