#pragma once
// Who speaks as which character, as this window shows it: its own user's current character from
// the character panel, every other participant's from their latest line (a participant who speaks
// as themselves again, renames or leaves has none), for the participant list and for completing
// names in the chat entry.

#include <QStringList>

#include <string>
#include <vector>

#include "core/character/character_book.h"
#include "core/character/character_speaker.h"

namespace tablelink {

class CharacterPresence {
public:
    // `book` outlives this.
    explicit CharacterPresence(const CharacterBook& book) : m_book(book) {}

    // True when it changed whom a participant speaks as.
    bool lineAppended(const std::string& line, const std::vector<std::string>& rows);
    void keepRows(const std::vector<std::string>& rows) { m_others.keepRows(rows); }

    // Row by row, the character after each name; `ownRow` -1 for none.
    QStringList charactersOf(const QStringList& rows, int ownRow) const;
    // The participants, this user's characters and those seen speaking.
    QStringList completionNames(const QStringList& rows) const;
    // This user's characters, for telling the lines that call on them.
    std::vector<std::string> ownCharacters() const;

private:
    const CharacterBook& m_book;
    SpeakingCharacters m_others;
};

} // namespace tablelink
