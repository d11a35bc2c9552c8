#pragma once
// Which palette colour each participant present speaks in, so that two of them never share one
// while there are no more than the palette holds. Every station decides it the same way from what
// all of them share, the participant list in its order: a newcomer takes its name's hash colour
// (speaker_colour.h), or the next free one after it when that is taken. A name keeps its colour
// while it stays in the list, so a clash partner's leaving does not recolour it; a station that
// joined after such a leave may draw that name in its hash colour instead.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

class SpeakerColours {
public:
    // After every change of the list: names gone free their colour, new ones take one.
    void follow(const std::vector<std::string>& rows);
    // A present name's colour; any other name's hash colour.
    std::size_t indexOf(std::string_view name) const;

    struct Assigned {
        std::string name;
        std::size_t index;
    };

private:
    static const Assigned* find(const std::vector<Assigned>& in, std::string_view name);

    std::vector<Assigned> m_assigned; // by name
};

} // namespace tablelink
