/*
 * Joins and splits chat lines at the separator; the split parts are views, so the line must
 * outlive them.
 */
#include "core/base/speaker_split.h"

#include <algorithm>

namespace tablelink {

SpeakerSplit splitSpeaker(std::string_view line) {
    const std::size_t at = line.find(SpeakerSeparator);
    if (at == std::string_view::npos)
        return {std::nullopt, line};
    // "A : B : C" gives the speaker "A" and the text "B : C".
    return {line.substr(0, at), line.substr(at + SpeakerSeparator.size())};
}

std::string spokenLine(std::string_view speaker, std::string_view text) {
    std::string line;
    line.reserve(speaker.size() + SpeakerSeparator.size() + text.size());
    line.append(speaker).append(SpeakerSeparator).append(text);
    return line;
}

std::string_view textAfterSpeaker(std::string_view line, std::string_view speaker) {
    // substr throws when its start lies past the end, so min caps it at the line's size.
    return line.substr(std::min(speaker.size() + SpeakerSeparator.size(), line.size()));
}

} // namespace tablelink
