#pragma once
// A character a player speaks as: its name, the colour its name is drawn in, its chat palette
// (the lines it sends often, "//NAME=VALUE" lines defining variables among them) and the values
// of its sheet, which the palette's {NAME} stand for.

#include <optional>
#include <string>
#include <vector>

namespace tablelink {

struct CharacterValue {
    std::string label;
    std::string value;
    std::optional<std::string> max; // the status values have one, the parameters none
    bool operator==(const CharacterValue&) const = default;
};

struct Character {
    std::string name;
    std::string colour; // "#rrggbb", or empty for the speaker colour of its name
    std::string palette;
    std::vector<CharacterValue> params;
    std::vector<CharacterValue> status;
    bool operator==(const Character&) const = default;
};

} // namespace tablelink
