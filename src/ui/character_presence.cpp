#include "ui/character_presence.h"

#include "qtnet/display_text.h"

namespace tablelink {

bool CharacterPresence::lineAppended(const std::string& line,
                                     const std::vector<std::string>& rows) {
    return m_others.lineAppended(line, rows);
}

QStringList CharacterPresence::charactersOf(const QStringList& rows, int ownRow) const {
    QStringList characters;
    for (int row = 0; row < rows.size(); ++row) {
        // Its own lines tell the same of the own row, once they come back from the server.
        const std::string own = row == ownRow ? m_book.speaker() : std::string();
        characters << displayText(own.empty() ? m_others.characterOf(stationText(rows[row])) : own);
    }
    return characters;
}

QStringList CharacterPresence::completionNames(const QStringList& rows) const {
    QStringList names = rows;
    for (const std::string& name : ownCharacters())
        names << displayText(name);
    for (const std::string& name : m_others.characters())
        names << displayText(name);
    names.removeDuplicates();
    return names;
}

std::vector<std::string> CharacterPresence::ownCharacters() const {
    std::vector<std::string> names;
    for (const Character& character : m_book.characters())
        names.push_back(character.name);
    return names;
}

} // namespace tablelink
