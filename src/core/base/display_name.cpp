/*
 * Names are decoded to code points, changed there and encoded again at the end. The order in
 * displayNameForm matters: characters are blanked or dropped, the rest is composed, result
 * separators are blanked, the front is trimmed, the text is cut to the byte limit, the end is
 * trimmed and blanks before colons go last. nameIdentity and isDiceBotName take none of these
 * steps; they fold the name just as it is given.
 */
#include "core/base/display_name.h"

#include "core/base/character_classes.h"
#include "core/base/unicode_forms.h"
#include "core/base/utf8_text.h"

#include <algorithm>

namespace tablelink {

namespace {

// Spaces that look like nothing at a name's edge.
bool looksBlank(char32_t c) {
    return c == U' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool isResultSeparator(char32_t c) {
    return c == U'>' || c == 0xFF1E || c == 0xFE65;
}

std::u32string decodedLeniently(std::string_view bytes) {
    std::u32string text;
    // A step uses at least one byte, so there are never more code points than bytes.
    text.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Utf8Step step = utf8Step(bytes, pos);
        text += step.codePoint;
        pos += step.length;
    }
    return text;
}

std::u32string drawnCodePoints(std::string_view name) {
    std::u32string visible;
    for (const char32_t c : decodedLeniently(name)) {
        if (isControlCharacter(c) || isLineOrParagraphSeparator(c) || isBidiControl(c))
            visible += U' ';
        else if (!isDefaultIgnorable(c))
            visible += c;
    }
    // Composing comes after the removals, so that an accent parted from its letter by a zero-width
    // character still joins it.
    std::u32string composed = composedForm(visible);
    std::replace_if(composed.begin(), composed.end(), isResultSeparator, U' ');
    return composed;
}

void trimEnd(std::u32string& name) {
    while (!name.empty() && looksBlank(name.back()))
        name.pop_back();
}

std::size_t utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

} // namespace

std::string displayNameForm(std::string_view name, std::size_t maxBytes) {
    const std::u32string drawn = drawnCodePoints(name);
    const auto first = std::find_if_not(drawn.begin(), drawn.end(), looksBlank);

    std::u32string cut;
    std::size_t bytes = 0;
    for (auto it = first; it != drawn.end(); ++it) {
        bytes += utf8Length(*it);
        // A code point that would pass the limit is left out whole: with a limit of 4, two
        // three-byte characters give only the first.
        if (bytes > maxBytes)
            break;
        cut += *it;
    }
    // The end is trimmed after the cut because the cut can turn an inner blank into the last
    // character.
    trimEnd(cut);

    std::u32string separated;
    for (std::size_t i = 0; i < cut.size(); ++i) {
        // Blanks are taken from the output built so far, so "A : : b" becomes "A:: b". Only U+0020
        // counts here, and since this step only removes, the byte limit still holds.
        const bool speakerColon = cut[i] == U':' && (i + 1 == cut.size() || cut[i + 1] == U' ');
        while (speakerColon && !separated.empty() && separated.back() == U' ')
            separated.pop_back();
        separated += cut[i];
    }
    return encodeUtf8(separated);
}

std::string nameIdentity(std::string_view name) {
    return encodeUtf8(caselessForm(decodedLeniently(name)));
}

bool isDiceBotName(std::string_view name) {
    // The prefix has to be written in its folded form, in lower case. Longer names such as
    // "DiceBot2" match too.
    return caselessForm(decodedLeniently(name)).starts_with(U"dicebot");
}

} // namespace tablelink
