#pragma once
// Each speaker's name keeps one colour on every station and in every build: the palette index
// comes from the FNV-1a hash of the name's bytes (std::hash may differ between builds).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tablelink {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The background the names are drawn on. Each palette keeps a contrast of at least 4.5:1 to
// its background (white to #efefef for Light, #1e1e1e to #353535 for Dark).
enum class Background { Light, Dark };

inline constexpr std::size_t SpeakerPaletteSize = 12;
using SpeakerPalette = std::array<Rgb, SpeakerPaletteSize>;

const SpeakerPalette& speakerPalette(Background background);
Background backgroundOf(Rgb windowColour);

std::uint32_t fnv1a(std::string_view bytes);
std::size_t speakerColourIndex(std::string_view name);
Rgb speakerColour(std::string_view name, Background background);

// "#rrggbb"
std::string hexText(Rgb colour);
// WCAG relative luminance, 0 (black) to 1 (white).
double relativeLuminance(Rgb colour);

} // namespace tablelink
