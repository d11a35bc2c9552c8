#pragma once
// A line spoken as a character reads "CHARACTER (ROWNAME) : text": every station shows it as it
// reads, and a tablelink station that knows the row draws the character as the speaker with the
// player after it.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

std::string characterSpeaker(std::string_view character, std::string_view rowName);

struct CharacterSpeaker {
    std::string_view character;
    std::string_view row;
};

// The parts of `speaker` when it is no row's own name but "C (R)" for a row R of `rows` (the
// longest such R); they view into `speaker`.
std::optional<CharacterSpeaker> splitCharacterSpeaker(std::string_view speaker,
                                                      const std::vector<std::string>& rows);

// The character each participant speaks as, as far as this station knows: what its own user
// chose, and for others the character of their latest line, until they speak as themselves.
class SpeakingCharacters {
public:
    // A chat line of the table, read while `rows` are the participants; true when it changed
    // whom a participant speaks as.
    bool lineAppended(std::string_view line, const std::vector<std::string>& rows);
    // Rows that left or were renamed forget their character.
    void keepRows(const std::vector<std::string>& rows);
    // Empty for none.
    std::string characterOf(std::string_view row) const;
    // Every character known to speak, for completing names.
    std::vector<std::string> characters() const;

private:
    std::map<std::string, std::string, std::less<>> m_characters;
};

} // namespace tablelink
