#pragma once
// The characters of this station's user, kept under the data folder as one readable JSON file
// each (the JSON that character-sheet sites export), e.g.
// ~/.local/share/tablelink/characters/執事-5d41402a.json. A file that cannot be read is left where
// it is and named, never overwritten.

#include "core/character/character.h"

#include <optional>
#include <string>
#include <vector>

namespace tablelink {

class CharacterStore {
public:
    explicit CharacterStore(std::string folder);

    struct Loaded {
        std::vector<Character> characters; // by file name
        std::vector<std::string> problems; // one sentence per file that could not be read
    };
    Loaded load() const;

    // The sentence saying why it failed; none when it was kept.
    std::optional<std::string> save(const Character& character) const;
    std::optional<std::string> remove(const std::string& name) const;

    // Where `name` is kept: its readable part and a hash that keeps two names apart whose
    // readable parts are the same.
    std::string pathOf(const std::string& name) const;

private:
    std::string m_folder;
};

} // namespace tablelink
