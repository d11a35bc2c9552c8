/*
 * Builds and takes apart the "C (R)" form of a speaker, and follows from the chat which character
 * each row speaks as. lineAppended takes the speaker of a line, matches it against the current
 * rows with splitCharacterSpeaker and keeps the result in a map from row name to character. A row
 * without an entry speaks as itself.
 */
#include "core/character/character_speaker.h"

#include "core/base/speaker_split.h"

#include <algorithm>

namespace tablelink {

std::string characterSpeaker(std::string_view character, std::string_view rowName) {
    std::string speaker(character);
    speaker += " (";
    speaker += rowName;
    speaker += ')';
    return speaker;
}

std::optional<CharacterSpeaker> splitCharacterSpeaker(std::string_view speaker,
                                                      const std::vector<std::string>& rows) {
    // A row's own full name wins: with a row called "A (B)", that speaker is the participant, not
    // A played by B.
    if (!speaker.ends_with(')') || std::find(rows.begin(), rows.end(), speaker) != rows.end())
        return std::nullopt;
    std::optional<CharacterSpeaker> best;
    // The longest row wins: for "C (a (b)" and the rows "b" and "a (b", the character is "C", not
    // "C (a".
    for (const std::string& row : rows) {
        // " (" + row + ")" after a character of at least one byte
        if (speaker.size() < row.size() + 4 || (best && row.size() <= best->row.size()))
            continue;
        // The size check above keeps rowAt at 3 or more, so rowAt - 2 cannot wrap.
        const std::size_t rowAt = speaker.size() - 1 - row.size();
        if (speaker.substr(rowAt, row.size()) != row || speaker.substr(rowAt - 2, 2) != " (")
            continue;
        best = CharacterSpeaker{speaker.substr(0, rowAt - 2), speaker.substr(rowAt, row.size())};
    }
    return best;
}

bool SpeakingCharacters::lineAppended(std::string_view line, const std::vector<std::string>& rows) {
    const SpeakerSplit split = splitSpeaker(line);
    if (!split.speaker)
        return false;
    if (const auto parts = splitCharacterSpeaker(*split.speaker, rows)) {
        // A new row starts with an empty string, which no split character equals, so its first
        // line counts as a change.
        std::string& character = m_characters[std::string(parts->row)];
        if (character == parts->character)
            return false;
        character = std::string(parts->character);
        return true;
    }
    if (const auto it = m_characters.find(*split.speaker); it != m_characters.end()) {
        m_characters.erase(it);
        return true;
    }
    return false;
}

std::vector<std::string> SpeakingCharacters::characters() const {
    std::vector<std::string> names;
    for (const auto& [row, character] : m_characters)
        names.push_back(character);
    return names;
}

void SpeakingCharacters::keepRows(const std::vector<std::string>& rows) {
    std::erase_if(m_characters, [&](const auto& entry) {
        return std::find(rows.begin(), rows.end(), entry.first) == rows.end();
    });
}

std::string SpeakingCharacters::characterOf(std::string_view row) const {
    const auto it = m_characters.find(row);
    return it == m_characters.end() ? std::string() : it->second;
}

} // namespace tablelink
