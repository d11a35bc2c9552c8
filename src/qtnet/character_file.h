#pragma once
// A character kept in or picked as a file: its sheet JSON, or a plain palette named after the
// file. A file larger than any paste is not read.

#include "core/character/character.h"

#include <QString>

#include <optional>
#include <string>

namespace tablelink {

struct CharacterFile {
    enum class Problem { None, TooLarge, Unreadable, NotACharacter };
    std::optional<Character> character;
    Problem problem = Problem::None;
    std::string why; // the file system's or the import's sentence, without the path
};

CharacterFile readCharacterFile(const QString& path);

} // namespace tablelink
