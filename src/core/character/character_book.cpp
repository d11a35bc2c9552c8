/*
 * Keeps a list of characters and the index of the current one in step. put looks a name up through
 * indexOf so that a name has one entry, and remove corrects the current index. speaker and expand
 * then work from whichever character is current.
 */
#include "core/character/character_book.h"

namespace tablelink {

int CharacterBook::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < m_characters.size(); ++i) {
        if (m_characters[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

int CharacterBook::put(Character character) {
    const int at = indexOf(character.name);
    if (at >= 0) {
        // Replacing in place keeps the other indexes, m_current among them, valid.
        m_characters[static_cast<std::size_t>(at)] = std::move(character);
        return at;
    }
    m_characters.push_back(std::move(character));
    return static_cast<int>(m_characters.size()) - 1;
}

void CharacterBook::remove(int index) {
    if (index < 0 || index >= static_cast<int>(m_characters.size()))
        return;
    m_characters.erase(m_characters.begin() + index);
    // With 2 current, removing 0 makes it 1, and removing 2 leaves none current.
    if (m_current == index)
        m_current = -1;
    else if (m_current > index)
        --m_current;
}

const Character* CharacterBook::current() const {
    // Points into the vector, so it must not be kept across put or remove.
    return m_current >= 0 ? &m_characters[static_cast<std::size_t>(m_current)] : nullptr;
}

void CharacterBook::setCurrent(int index) {
    m_current = index >= 0 && index < static_cast<int>(m_characters.size()) ? index : -1;
}

std::string CharacterBook::speaker() const {
    return speaking() ? current()->name : std::string();
}

PaletteExpansion CharacterBook::expand(std::string_view line) const {
    if (current() == nullptr)
        return {std::string(line), {}, {}, false};
    return expandPalette(line, paletteVariables(*current()));
}

} // namespace tablelink
