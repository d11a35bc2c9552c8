#include "core/log/log_line.h"

#include "core/base/speaker_split.h"

namespace tablelink {

std::string markedText(const LogLine& line) {
    if (!line.isWhisper())
        return line.text;
    std::string text = line.text;
    const std::size_t at = text.find(SpeakerSeparator);
    text.insert(at == std::string::npos ? 0 : at + SpeakerSeparator.size(),
                std::string(kWhisperMark) + " ");
    return text;
}

} // namespace tablelink
