#pragma once
// How a game system changes the general dice commands: what a die without sides is, how the dice
// are shown and how a two-dice check is judged. The default is the general engine's own way.

#include <optional>
#include <string_view>

namespace tablelink {

// The texts of a ">=" roll of exactly two six-sided dice whose two dice alone add up to 2 or
// less, or to 12 or more, whatever the target.
struct TwoDiceJudgement {
    std::string_view fumble;
    std::string_view special;
};

struct GeneralRollStyle {
    int bareDieFaces = 0;       // "8D", "4D+12": a die of this many faces; 0 leaves them chat
    bool sortedSums = false;    // the dice of each xDy term shown ascending
    bool sortedEachDie = false; // the dice of an xBy roll shown ascending
    bool unknownTarget = false; // ">=?": a target nobody knows, so no 成功 or 失敗
    bool d66Ascending = false;  // a plain D66 puts the smaller die first
    std::optional<TwoDiceJudgement> twoSixes;
};

} // namespace tablelink
