/*
 * Rewrites chat text one UTF-8 step at a time. safeChatLine blanks controls and line separators
 * but keeps malformed bytes, while visibleText shows both as visible symbols. attributedLine
 * checks the declared name, then puts the row's name before text that safeChatLine has cleaned.
 */
#include "core/server/chat_text_guard.h"

#include "core/base/character_classes.h"
#include "core/base/speaker_split.h"
#include "core/base/utf8_text.h"

namespace tablelink {

namespace {

bool isPrintableAscii(char c) {
    // Bytes from 0x80 up fail either way: negative where char is signed, too large where it is
    // not. So a run never cuts into a multi-byte sequence.
    return c >= 0x20 && c < 0x7F;
}

// Where the run of printable ASCII that starts at `pos` ends: every guard passes it unchanged,
// and most of a chat line is one, so it is copied whole.
std::size_t printableRunEnd(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isPrintableAscii(text[pos]))
        ++pos;
    return pos;
}

} // namespace

std::string safeChatLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t pos = 0; pos < line.size();) {
        if (const std::size_t run = printableRunEnd(line, pos); run > pos) {
            out.append(line.substr(pos, run - pos));
            pos = run;
            continue;
        }
        const Utf8Step step = utf8Step(line, pos);
        // Validity comes first: a malformed byte must pass as it came, whatever code point its
        // step reports.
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
    // The separator must follow at once: with the declared name "Ann", the line "Anna : hi" gives
    // none.
    if (!line.starts_with(declaredName) ||
        !line.substr(declaredName.size()).starts_with(SpeakerSeparator))
        return std::nullopt;
    return spokenLine(rowName, safeChatLine(textAfterSpeaker(line, declaredName)));
}

std::string visibleText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (const std::size_t run = printableRunEnd(bytes, pos); run > pos) {
            out.append(bytes.substr(pos, run - pos));
            pos = run;
            continue;
        }
        const Utf8Step step = utf8Step(bytes, pos);
        const char32_t c = step.codePoint;
        // A line feed, 0x0A, becomes 0x240A. This case and DEL's stand before the general control
        // case, which would turn them into U+FFFD.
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
