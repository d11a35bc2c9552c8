#pragma once
// A character's chat palette: the lines it sends often, and the variables they use. A palette
// line "//NAME=VALUE" defines {NAME} (later lines win over earlier ones and over the sheet's
// parameters and status values of the same name); other lines beginning with "//" are comments.
// {NAME} and ｛NAME｝ stand for the value, whose own variables are expanded in turn, at most
// MaxPaletteDepth deep; a name written in full-width letters is the same name. A variable met
// again inside its own value, one nested deeper than that, or an unknown one is left as written.

#include "core/character/character.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

inline constexpr int MaxPaletteDepth = 8;
// More than any message carries: an expansion that grows past it stops.
inline constexpr std::size_t MaxExpandedBytes = 64 * 1024;
inline constexpr std::size_t MaxPaletteSubstitutions = 10'000;

// Keyed by the name's half-width form.
using PaletteVariables = std::map<std::string, std::string>;

// The lines to choose from, in order: neither empty nor beginning with "//".
std::vector<std::string> paletteLines(std::string_view palette);

// The parameters and status values, then the palette's definitions.
PaletteVariables paletteVariables(const Character& character);

struct PaletteExpansion {
    std::string text;
    std::vector<std::string> unknown;   // names as written, each once
    std::vector<std::string> recursive; // defined through themselves or nested too deep
    bool tooLong = false; // past MaxExpandedBytes or MaxPaletteSubstitutions; `text` is cut
};

PaletteExpansion expandPalette(std::string_view line, const PaletteVariables& variables);

} // namespace tablelink
