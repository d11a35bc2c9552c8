#pragma once
// A chat line reads "<speaker> : <text>"; the first " : " ends the speaker's name. Every place
// that writes a line or reads its speaker goes through here, as names never hold " : ".

#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

inline constexpr std::string_view SpeakerSeparator = " : ";

struct SpeakerSplit {
    std::optional<std::string_view> speaker; // none when the line holds no separator
    std::string_view text;                   // after the separator, or the whole line
};

// The parts view into `line`.
SpeakerSplit splitSpeaker(std::string_view line);

// "<speaker> : <text>".
std::string spokenLine(std::string_view speaker, std::string_view text);

// What follows `speaker` and the separator in a line that begins with them; empty when the line
// ends before.
std::string_view textAfterSpeaker(std::string_view line, std::string_view speaker);

} // namespace tablelink
