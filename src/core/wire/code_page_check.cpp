#include "core/wire/code_page_check.h"

#include "core/base/utf8_text.h"

namespace tablelink {

namespace {

// A lead byte whose sequence the end of the text cuts short.
bool cutAtEnd(std::string_view bytes, std::size_t pos, const Utf8Step& step) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    return pos + step.length == bytes.size() && lead >= 0xC2 && lead <= 0xF4;
}

// Shift-JIS's byte structure: single bytes (ASCII, half-width katakana) and a lead byte followed
// by a trail byte; a lead byte may end the text, which a cut message may.
bool hasShiftJisForm(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        const auto b = static_cast<unsigned char>(bytes[pos]);
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF))
            continue;
        if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)))
            return false;
        if (++pos == bytes.size())
            return true;
        const auto trail = static_cast<unsigned char>(bytes[pos]);
        if (trail < 0x40 || trail > 0xFC || trail == 0x7F)
            return false;
    }
    return true;
}

bool isIllFormedUtf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Utf8Step step = utf8Step(bytes, pos);
        if (!step.valid && !cutAtEnd(bytes, pos, step))
            return true;
        pos += step.length;
    }
    return false;
}

bool isJapanese(char32_t c) {
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

bool isKana(char32_t c) {
    return c >= 0x3041 && c <= 0x30FF;
}

// Well-formed UTF-8 but for a cut at its end, Japanese beyond ASCII, with a kana.
bool readsAsJapaneseUtf8(std::string_view bytes) {
    bool kana = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Utf8Step step = utf8Step(bytes, pos);
        if (!step.valid) {
            if (!cutAtEnd(bytes, pos, step))
                return false;
        } else if (step.codePoint >= 0x80) {
            if (!isJapanese(step.codePoint))
                return false;
            kana = kana || isKana(step.codePoint);
        }
        pos += step.length;
    }
    return kana;
}

bool holdsReplacement(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Utf8Step step = utf8Step(bytes, pos);
        if (step.valid && step.codePoint == ReplacementCharacter)
            return true;
        pos += step.length;
    }
    return false;
}

} // namespace

bool readsAsOtherCodePage(std::string_view text, WireCharset chosen,
                          std::optional<std::string_view> wire) {
    // ASCII reads the same in both code pages, and most lines are nothing else.
    if (isAscii(text))
        return false;
    if (chosen == WireCharset::Utf8)
        return isIllFormedUtf8(text) && hasShiftJisForm(text);
    return holdsReplacement(text) || (wire && readsAsJapaneseUtf8(*wire));
}

bool CodePageWatch::firstMismatch(std::string_view message, const WireEnd& end) {
    if (m_seen || isAscii(message))
        return false;
    std::optional<std::string> wire;
    if (m_chosen != WireCharset::Utf8)
        wire = end.wireBytes(message);
    if (!readsAsOtherCodePage(message, m_chosen,
                              wire ? std::optional<std::string_view>(*wire) : std::nullopt))
        return false;
    m_seen = true;
    return true;
}

} // namespace tablelink
