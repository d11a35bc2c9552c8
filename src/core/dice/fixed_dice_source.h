#pragma once
// Dice that come from a given sequence. Not a test double: `tablelink roll --dice V,V,...` rolls
// with them, so that a result can be reproduced from the values.

#include "core/dice/dice_source.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

// A die that the fixed sequence cannot give: its values ran out, or the next one is not a face of
// the die being rolled. The text says which, for the user who typed the values.
class DiceSequenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Gives the values in their order, one per die rolled; throws DiceSequenceError instead of giving a
// value the die does not have.
class FixedDiceSource : public DiceSource {
public:
    explicit FixedDiceSource(std::vector<int> values);

    int roll(int faces) override;
    // A 0 stands for the face 10 here too, as percentile dice are often written down.
    int rollDigit() override;
    std::size_t remaining() const { return m_values.size() - m_next; }

private:
    std::vector<int> m_values;
    std::size_t m_next = 0;
};

// The values of `--dice V,V,...`: decimal numbers separated by commas, none empty. None when the
// text is not of that form or a number does not fit an int.
std::optional<std::vector<int>> parseDiceValues(std::string_view text);

} // namespace tablelink
