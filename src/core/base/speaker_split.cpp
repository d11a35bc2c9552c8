#include "core/base/speaker_split.h"

namespace tablelink {

SpeakerSplit splitSpeaker(std::string_view line) {
    const std::size_t at = line.find(SpeakerSeparator);
    if (at == std::string_view::npos)
        return {std::nullopt, line};
    return {line.substr(0, at), line.substr(at + SpeakerSeparator.size())};
}

} // namespace tablelink
