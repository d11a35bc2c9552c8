#pragma once
// The characters of this station's user, one per name, and which of them is current: its palette
// is offered and its variables are expanded in every line sent, and while speaking as it the
// lines go out under its name.

#include "core/character/character.h"
#include "core/character/chat_palette.h"

#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

class CharacterBook {
public:
    const std::vector<Character>& characters() const { return m_characters; }
    int indexOf(std::string_view name) const;
    // Replaces the character of the same name, or appends it; its index.
    int put(Character character);
    void remove(int index);

    // -1 for none; the current character's index otherwise.
    int currentIndex() const { return m_current; }
    const Character* current() const;
    // Also stops speaking as one when `index` is -1.
    void setCurrent(int index);
    bool speaking() const { return m_speaking && m_current >= 0; }
    void setSpeaking(bool speaking) { m_speaking = speaking; }
    // The current character's name while speaking as it, empty otherwise.
    std::string speaker() const;

    // `line` with the current character's variables expanded; as it stands without one.
    PaletteExpansion expand(std::string_view line) const;

private:
    std::vector<Character> m_characters;
    int m_current = -1;
    bool m_speaking = true;
};

} // namespace tablelink
