/*
 * Deals out a given list of die values in order, and parses such a list from text. roll and
 * rollDigit share the position m_next, which moves only past an accepted value: a refused one
 * stays next and still counts as remaining.
 */
#include "core/dice/fixed_dice_source.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace tablelink {

FixedDiceSource::FixedDiceSource(std::vector<int> values) : m_values(std::move(values)) {}

int FixedDiceSource::roll(int faces) {
    if (m_next == m_values.size()) {
        throw DiceSequenceError("ダイスの値が足りません (" + std::to_string(m_values.size()) +
                                "個しかありません)");
    }
    const int value = m_values[m_next];
    if (value < 1 || value > faces) {
        throw DiceSequenceError(std::to_string(m_next + 1) + "番目のダイスの値 " +
                                std::to_string(value) + " は D" + std::to_string(faces) +
                                " の目ではありません");
    }
    ++m_next;
    return value;
}

int FixedDiceSource::rollDigit() {
    // A 0 has to be caught before roll, which refuses values below 1. A written 10 becomes 0
    // through the remainder, and a used-up list falls through to roll, which throws.
    if (m_next < m_values.size() && m_values[m_next] == 0) {
        ++m_next;
        return 0;
    }
    return roll(10) % 10;
}

std::optional<std::vector<int>> parseDiceValues(std::string_view text) {
    std::vector<int> values;
    std::size_t pos = 0;
    while (true) {
        const std::size_t comma = std::min(text.find(',', pos), text.size());
        const std::string_view number = text.substr(pos, comma - pos);
        int value = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        // The sign is tested apart because from_chars would accept "-0". "3x" fails since parsing
        // stops before the end, and "3,,5", "3," and an empty text fail on an empty number.
        if (number.empty() || number.front() == '-' || error != std::errc() ||
            end != number.data() + number.size()) {
            return std::nullopt;
        }
        values.push_back(value);
        if (comma == text.size()) {
            return values;
        }
        pos = comma + 1;
    }
}

} // namespace tablelink
