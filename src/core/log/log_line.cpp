/*
 * Gives a line's kind as a fixed word, and its text with whispers marked for plain output.
 */
#include "core/log/log_line.h"

#include "core/base/speaker_split.h"

namespace tablelink {

std::string_view lineKindWord(LogLineKind kind) {
    switch (kind) {
    case LogLineKind::Chat:
        break;
    case LogLineKind::Notice:
        return "notice";
    case LogLineKind::DiceSuccess:
        return "success";
    case LogLineKind::DiceFailure:
        return "failure";
    case LogLineKind::DicePartial:
        return "partial";
    case LogLineKind::DiceSecret:
        return "secret";
    }
    return "chat";
}

std::string markedText(const LogLine& line) {
    if (!line.isWhisper())
        return line.text;
    const SpeakerSplit split = splitSpeaker(line.text);
    // The mark goes between speaker and words, so the name still comes first; a whisper without a
    // speaker starts with the mark.
    const std::string marked = std::string(kWhisperMark) + " " + std::string(split.text);
    return split.speaker ? spokenLine(*split.speaker, marked) : marked;
}

} // namespace tablelink
