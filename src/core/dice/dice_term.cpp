/*
 * Rolls one group of like dice, adds up those that count, and writes the group and its values as
 * text. rollDiceTerm draws the dropped dice too and takes from keptDice how many add to the sum.
 */
#include "core/dice/dice_term.h"

#include <algorithm>

namespace tablelink {

// 4D6DL1 counts 4 - 1 = 3 dice. With DL5 the min makes it 4 - 4 = 0 instead of a negative number.
std::int64_t keptDice(const DiceTerm& term) {
    switch (term.keep) {
    case DiceKeep::All:
        return term.count;
    case DiceKeep::Highest:
    case DiceKeep::Lowest:
        return std::min(term.keepCount, term.count);
    case DiceKeep::DropHighest:
    case DiceKeep::DropLowest:
        return term.count - std::min(term.keepCount, term.count);
    }
    return term.count;
}

std::string diceTermText(const DiceTerm& term, char letter) {
    std::string text = std::to_string(term.count) + letter + std::to_string(term.faces);
    switch (term.keep) {
    case DiceKeep::All:
        // Returns before the number is added; a default keepCount would turn 3D6 into "3D60".
        return text;
    case DiceKeep::Highest:
        text += "KH";
        break;
    case DiceKeep::Lowest:
        text += "KL";
        break;
    case DiceKeep::DropHighest:
        text += "DH";
        break;
    case DiceKeep::DropLowest:
        text += "DL";
        break;
    }
    return text + std::to_string(term.keepCount);
}

RolledDice rollDiceTerm(const DiceTerm& term, DiceSource& source, bool sorted) {
    RolledDice rolled;
    // Fits an int only because the limits were checked before.
    const int faces = static_cast<int>(term.faces);
    for (std::int64_t i = 0; i < term.count; ++i) {
        rolled.values.push_back(source.roll(faces));
    }
    // Sorted, the kept dice sit together at one end: the lowest first, the highest last.
    auto first = rolled.values.begin();
    auto last = rolled.values.end();
    if (sorted || term.keep != DiceKeep::All)
        std::sort(first, last);
    if (term.keep != DiceKeep::All) {
        const auto kept = static_cast<std::ptrdiff_t>(keptDice(term));
        const bool keepsLow = term.keep == DiceKeep::Lowest || term.keep == DiceKeep::DropHighest;
        // 4D6KH3 rolling 5,2,6,3 is sorted to 2,3,5,6; first moves to the 3 and the sum is 14. The
        // values still list all four dice. Dropping the highest means keeping the low end, and the
        // other way round.
        if (keepsLow) {
            last = first + kept;
        } else {
            first = last - kept;
        }
    }
    for (auto it = first; it != last; ++it) {
        rolled.sum += *it;
    }
    return rolled;
}

std::string joinedDice(const std::vector<int>& values) {
    std::string text;
    for (int value : values) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(value);
    }
    return text;
}

} // namespace tablelink
