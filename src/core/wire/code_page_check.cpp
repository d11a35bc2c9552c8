#include "core/wire/code_page_check.h"

#include "core/base/utf8_text.h"

namespace tablelink {

namespace {

// A lead byte whose sequence the end of the text cuts short.
bool cutAtEnd(std::string_view bytes, std::size_t pos, const Utf8Step& step) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    return pos + step.length == bytes.size() && lead >= 0xC2 && lead <= 0xF4;
}

} // namespace

bool readsAsOtherCodePage(std::string_view bytes, WireCharset chosen) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Utf8Step step = utf8Step(bytes, pos);
        if (chosen == WireCharset::Utf8 ? !step.valid && !cutAtEnd(bytes, pos, step)
                                        : step.valid && step.codePoint == ReplacementCharacter)
            return true;
        pos += step.length;
    }
    return false;
}

bool CodePageWatch::firstMismatch(std::string_view message) {
    if (m_seen || !readsAsOtherCodePage(message, m_chosen))
        return false;
    m_seen = true;
    return true;
}

} // namespace tablelink
