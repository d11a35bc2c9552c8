#include "core/log/speaker_colours.h"

#include "core/log/speaker_colour.h"

#include <array>

namespace tablelink {

void SpeakerColours::follow(const std::vector<std::string>& rows) {
    std::map<std::string, std::size_t, std::less<>> assigned;
    std::array<bool, SpeakerPaletteSize> taken{};
    // First the names that stay, so that a newcomer earlier in the list cannot take theirs.
    for (const std::string& row : rows) {
        const auto old = m_assigned.find(row);
        if (old != m_assigned.end() && assigned.emplace(row, old->second).second)
            taken[old->second] = true;
    }
    for (const std::string& row : rows) {
        if (assigned.contains(row))
            continue;
        const std::size_t hashed = speakerColourIndex(row);
        std::size_t index = hashed; // with every colour taken, the hash's
        for (std::size_t step = 0; step < SpeakerPaletteSize; ++step) {
            if (!taken[(hashed + step) % SpeakerPaletteSize]) {
                index = (hashed + step) % SpeakerPaletteSize;
                break;
            }
        }
        taken[index] = true;
        assigned.emplace(row, index);
    }
    m_assigned = std::move(assigned);
}

std::size_t SpeakerColours::indexOf(std::string_view name) const {
    const auto found = m_assigned.find(name);
    return found != m_assigned.end() ? found->second : speakerColourIndex(name);
}

} // namespace tablelink
