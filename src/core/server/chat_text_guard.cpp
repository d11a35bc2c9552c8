#include "core/server/chat_text_guard.h"

#include "core/base/character_classes.h"
#include "core/base/speaker_split.h"
#include "core/base/utf8_text.h"

namespace tablelink {

std::string safeChatLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t pos = 0; pos < line.size();) {
        const Utf8Step step = utf8Step(line, pos);
        if (step.valid &&
            (isControlCharacter(step.codePoint) || isLineOrParagraphSeparator(step.codePoint)))
            out += ' ';
        else
            out.append(line.substr(pos, step.length));
        pos += step.length;
    }
    return out;
}

std::optional<std::string> attributedLine(std::string_view line, std::string_view declaredName,
                                          std::string_view rowName) {
    if (!line.starts_with(declaredName) ||
        !line.substr(declaredName.size()).starts_with(SpeakerSeparator))
        return std::nullopt;
    return spokenLine(rowName, safeChatLine(textAfterSpeaker(line, declaredName)));
}

std::string visibleText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Utf8Step step = utf8Step(bytes, pos);
        const char32_t c = step.codePoint;
        if (c < 0x20)
            appendUtf8(out, 0x2400 + c);
        else if (c == 0x7F)
            appendUtf8(out, 0x2421);
        else if (isControlCharacter(c) || isLineOrParagraphSeparator(c) || isBidiControl(c))
            appendUtf8(out, ReplacementCharacter);
        else
            appendUtf8(out, c); // U+FFFD already for bytes that are not UTF-8
        pos += step.length;
    }
    return out;
}

} // namespace tablelink
