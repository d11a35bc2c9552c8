#include "core/log/log_line.h"

#include "core/base/speaker_split.h"

namespace tablelink {

std::string markedText(const LogLine& line) {
    if (!line.isWhisper())
        return line.text;
    const SpeakerSplit split = splitSpeaker(line.text);
    const std::string marked = std::string(kWhisperMark) + " " + std::string(split.text);
    return split.speaker ? spokenLine(*split.speaker, marked) : marked;
}

} // namespace tablelink
