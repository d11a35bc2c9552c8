#pragma once
// A chat line reads "<speaker> : <text>"; the first " : " ends the speaker's name.

#include <optional>
#include <string_view>

namespace tablelink {

inline constexpr std::string_view SpeakerSeparator = " : ";

struct SpeakerSplit {
    std::optional<std::string_view> speaker; // none when the line holds no separator
    std::string_view text;                   // after the separator, or the whole line
};

// The parts view into `line`.
SpeakerSplit splitSpeaker(std::string_view line);

} // namespace tablelink
