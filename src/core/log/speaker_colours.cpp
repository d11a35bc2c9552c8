#include "core/log/speaker_colours.h"

#include "core/log/speaker_colour.h"

#include <algorithm>
#include <array>

namespace tablelink {

namespace {

bool byName(const SpeakerColours::Assigned& a, std::string_view name) {
    return a.name < name;
}

} // namespace

// A sorted vector rather than a map: the list changes with every join, leave and rename, and a
// table of 200 rebuilt 200 nodes each time.
void SpeakerColours::follow(const std::vector<std::string>& rows) {
    std::vector<Assigned> assigned;
    assigned.reserve(rows.size());
    std::array<bool, SpeakerPaletteSize> taken{};
    std::vector<const std::string*> newcomers;
    // First the names that stay, so that a newcomer earlier in the list cannot take theirs.
    for (const std::string& row : rows) {
        if (const Assigned* old = find(m_assigned, row)) {
            assigned.push_back(*old);
            taken[old->index] = true;
        } else {
            newcomers.push_back(&row);
        }
    }
    std::sort(assigned.begin(), assigned.end(),
              [](const Assigned& a, const Assigned& b) { return a.name < b.name; });
    for (const std::string* row : newcomers) {
        if (find(assigned, *row) != nullptr)
            continue; // a name twice in the list
        const std::size_t hashed = speakerColourIndex(*row);
        std::size_t index = hashed; // with every colour taken, the hash's
        for (std::size_t step = 0; step < SpeakerPaletteSize; ++step) {
            if (!taken[(hashed + step) % SpeakerPaletteSize]) {
                index = (hashed + step) % SpeakerPaletteSize;
                break;
            }
        }
        taken[index] = true;
        const auto at = std::lower_bound(assigned.begin(), assigned.end(), *row, byName);
        assigned.insert(at, {*row, index});
    }
    m_assigned = std::move(assigned);
}

std::size_t SpeakerColours::indexOf(std::string_view name) const {
    const Assigned* found = find(m_assigned, name);
    return found != nullptr ? found->index : speakerColourIndex(name);
}

const SpeakerColours::Assigned* SpeakerColours::find(const std::vector<Assigned>& in,
                                                     std::string_view name) {
    const auto at = std::lower_bound(in.begin(), in.end(), name, byName);
    return at != in.end() && at->name == name ? &*at : nullptr;
}

} // namespace tablelink
