/*
 * Recognises a line spoken as a character and decides under which name it is relayed.
 * characterBefore() cuts the character off the speaker, refusalOf() judges it against the other
 * rows, and characterLine() builds the outgoing line from both. relayedSpeaker() reads the same
 * form back from a line already relayed.
 */
#include "core/server/character_line.h"

#include "core/base/display_name.h"
#include "core/base/speaker_split.h"
#include "core/character/character_name.h"
#include "core/character/character_speaker.h"
#include "core/server/chat_text_guard.h"

#include <algorithm>

namespace tablelink {

namespace {

// The character before " (NAME)" at the end of `speaker`, when there is one.
std::optional<std::string_view> characterBefore(std::string_view speaker, std::string_view name) {
    // The 4 are a space, two brackets and at least one character of the role's name, which also
    // keeps nameAt - 2 above zero. For "Orc (Ann)" and "Ann", nameAt is 9 - 1 - 3 = 5, " (" sits
    // at 3, and "Orc" is returned.
    if (name.empty() || speaker.size() < name.size() + 4 || !speaker.ends_with(')'))
        return std::nullopt;
    const std::size_t nameAt = speaker.size() - 1 - name.size();
    if (speaker.substr(nameAt, name.size()) != name || speaker.substr(nameAt - 2, 2) != " (")
        return std::nullopt;
    return speaker.substr(0, nameAt - 2);
}

// Gives the reason for refusing, or nothing when the character may speak.
std::optional<std::string> refusalOf(std::string_view character, std::string_view rowName, int row,
                                     const std::vector<std::string>& rows) {
    if (auto problem = characterNameProblem(character))
        return problem;
    // A name that normalising would change is refused, not silently corrected.
    if (displayNameForm(character) != character)
        return "キャラクター名が参加者の名前の規則に合いません";
    // Told apart as the table tells names apart: case and width aside.
    const std::string identity = nameIdentity(character);
    const std::string speaker = nameIdentity(characterSpeaker(character, rowName));
    for (std::size_t other = 0; other < rows.size(); ++other) {
        // The speaker's own row is left out, so a character may share its player's name.
        if (static_cast<int>(other) == row)
            continue;
        const std::string otherIdentity = nameIdentity(rows[other]);
        if (otherIdentity == identity || otherIdentity == speaker)
            return "キャラクター名 " + std::string(character) + " はほかの参加者の名前です";
    }
    return std::nullopt;
}

} // namespace

std::optional<CharacterLine> characterLine(std::string_view line, std::string_view declaredName,
                                           int row, const std::vector<std::string>& rows) {
    // The sign is tested before the cast, which would turn a negative row into a huge index.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return std::nullopt;
    const std::string& rowName = rows[static_cast<std::size_t>(row)];
    const SpeakerSplit split = splitSpeaker(line);
    if (!split.speaker)
        return std::nullopt;
    // The declared name and the row's name can differ, so either is accepted in the brackets, the
    // declared one first.
    auto character = characterBefore(*split.speaker, declaredName);
    if (!character)
        character = characterBefore(*split.speaker, rowName);
    if (!character)
        return std::nullopt;
    CharacterLine result;
    result.refusal = refusalOf(*character, rowName, row, rows);
    // Even when the brackets held the declared name, the row's name is what goes out. A refusal
    // changes only the speaker: the text is still relayed.
    const std::string speaker = result.refusal ? rowName : characterSpeaker(*character, rowName);
    result.line = spokenLine(speaker, safeChatLine(split.text));
    return result;
}

std::optional<std::string> relayedSpeaker(std::string_view line, int row,
                                          const std::vector<std::string>& rows) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return std::nullopt;
    const std::string& rowName = rows[static_cast<std::size_t>(row)];
    const SpeakerSplit split = splitSpeaker(line);
    if (!split.speaker)
        return std::nullopt;
    if (*split.speaker == rowName)
        return rowName;
    // Only the row's name is tried here, because characterLine() never relays the declared one.
    // The whole speaker is returned, brackets included.
    if (characterBefore(*split.speaker, rowName))
        return std::string(*split.speaker);
    return std::nullopt;
}

} // namespace tablelink
