// Imports arbitrary text as a character and checks what must hold for every input: a character
// comes whole or not at all, its name may be a speaker, its export reads back to the same
// character, and expanding each of its palette lines stays within its bounds.

#include "core/character/character_json.h"
#include "core/character/character_name.h"
#include "core/character/chat_palette.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "character import: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tablelink;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CharacterImport imported = importCharacter(text, "plain");
    check(imported.character.has_value() == imported.error.empty(), "whole or an error");
    if (!imported.character)
        return 0;
    const Character& character = *imported.character;
    check(!characterNameProblem(character.name), "the name may be a speaker");
    const CharacterImport again = importCharacter(exportCharacter(character), "plain");
    check(again.character && *again.character == character, "the export reads back");
    const PaletteVariables variables = paletteVariables(character);
    for (const std::string& line : paletteLines(character.palette)) {
        const PaletteExpansion expanded = expandPalette(line, variables);
        check(expanded.text.size() <= MaxExpandedBytes, "the expansion stays bounded");
    }
    return 0;
}
