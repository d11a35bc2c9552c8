/*
 * Turns a declared name into one a character may go by, or into a sentence saying why it cannot.
 * characterNameFrom trims before it checks, so blanks typed at the ends are dropped there, while a
 * direct call of characterNameProblem reports them. The display form is taken last, from a name
 * that has passed the checks.
 */
#include "core/character/character_name.h"

#include "core/base/character_classes.h"
#include "core/base/display_name.h"
#include "core/base/speaker_split.h"
#include "core/base/utf8_text.h"

namespace tablelink {

namespace {

bool isEdgeBlank(char32_t c) {
    return c == U' ' || c == 0x3000 || c == 0x00A0;
}

} // namespace

std::optional<std::string> characterNameProblem(std::string_view name) {
    if (name.empty())
        return "キャラクター名が空です";
    // The limit counts bytes, not characters: 33 kana of three bytes fit (99), 34 do not (102).
    if (name.size() > MaxCharacterNameBytes)
        return "キャラクター名が長すぎます (" + std::to_string(MaxCharacterNameBytes) +
               " バイトまで)";
    const auto codePoints = decodeUtf8(name);
    if (!codePoints)
        return "キャラクター名に UTF-8 として読めないバイトがあります";
    for (const char32_t c : *codePoints) {
        if (isControlCharacter(c) || isLineOrParagraphSeparator(c) || isBidiControl(c))
            return "キャラクター名に制御文字があります";
    }
    // front() and back() need at least one code point; the empty check at the top guarantees it.
    if (isEdgeBlank(codePoints->front()) || isEdgeBlank(codePoints->back()))
        return "キャラクター名の前後に空白があります";
    if (name.find(SpeakerSeparator) != std::string_view::npos)
        return "キャラクター名に \" : \" は使えません";
    if (isDiceBotName(name))
        return "DiceBot で始まるキャラクター名は使えません";
    return std::nullopt;
}

CharacterName characterNameFrom(std::string_view declared) {
    const std::string trimmed = trimmedCharacterName(declared);
    if (auto problem = characterNameProblem(trimmed))
        return {{}, std::move(problem)};
    std::string name = displayNameForm(trimmed, MaxCharacterNameBytes);
    if (name.empty())
        return {{}, "キャラクター名が空です"};
    return {std::move(name), std::nullopt};
}

std::string trimmedCharacterName(std::string_view name) {
    auto codePoints = decodeUtf8(name);
    // Undecodable bytes come back untouched, so that characterNameProblem can report them.
    if (!codePoints)
        return std::string(name);
    std::u32string_view view = *codePoints;
    while (!view.empty() && isEdgeBlank(view.front()))
        view.remove_prefix(1);
    while (!view.empty() && isEdgeBlank(view.back()))
        view.remove_suffix(1);
    return encodeUtf8(view);
}

} // namespace tablelink
