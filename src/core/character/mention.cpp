/*
 * Splits a chat line into speaker and text, drops lines without a speaker, the user's own and the
 * dice's, then searches the text for the user's row and characters.
 */
#include "core/character/mention.h"

#include "core/base/speaker_split.h"
#include "core/base/utf8_text.h"
#include "core/character/character_speaker.h"

#include <algorithm>

namespace tablelink {

namespace {

// Bytes of multi-byte UTF-8 characters lie outside A to Z and pass unchanged, so names can be
// compared byte by byte.
char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool atLeastTwoCharacters(std::string_view name) {
    if (name.empty())
        return false;
    // Counts characters, not bytes: "あ" is one step of 3 in 3 bytes and fails, "Al" steps 1 of 2
    // and passes.
    return utf8Step(name, 0).length < name.size();
}

} // namespace

bool mentionsAny(std::string_view text, const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        if (!atLeastTwoCharacters(name))
            return false;
        const auto found = std::search(text.begin(), text.end(), name.begin(), name.end(),
                                       [](char a, char b) { return lowered(a) == lowered(b); });
        return found != text.end();
    });
}

bool callsOn(std::string_view line, std::string_view ownRow,
             const std::vector<std::string>& ownCharacters) {
    const SpeakerSplit split = splitSpeaker(line);
    if (!split.speaker || ownRow.empty())
        return false;
    const std::string_view speaker = *split.speaker;
    const std::string row(ownRow);
    if (speaker == ownRow || speaker == "DiceBot" || splitCharacterSpeaker(speaker, {row}))
        return false;
    std::vector<std::string> names = ownCharacters;
    names.push_back(row);
    // The speaker's name is left out, so a speaker whose name contains the user's is no mention.
    return mentionsAny(split.text, names);
}

} // namespace tablelink
