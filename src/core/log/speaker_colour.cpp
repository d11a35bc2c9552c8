#include "core/log/speaker_colour.h"

#include <cmath>

namespace tablelink {

namespace {

// Twelve hues apart from the dice colours (red, blue, grey) that mark whole results.
constexpr SpeakerPalette LightPalette = {{
    {0x8e, 0x44, 0xad}, // purple
    {0x1e, 0x7b, 0x34}, // green
    {0xa0, 0x52, 0x2d}, // sienna
    {0x00, 0x70, 0x7a}, // teal
    {0xb8, 0x33, 0x6a}, // raspberry
    {0x5b, 0x6e, 0x00}, // olive
    {0x6a, 0x4f, 0xc7}, // violet
    {0x9c, 0x57, 0x00}, // amber
    {0x2f, 0x66, 0x90}, // steel blue
    {0x79, 0x55, 0x48}, // brown
    {0x39, 0x49, 0xab}, // indigo
    {0xad, 0x14, 0x57}, // deep pink
}};

constexpr SpeakerPalette DarkPalette = {{
    {0xce, 0x93, 0xd8}, // orchid
    {0x81, 0xc7, 0x84}, // green
    {0xff, 0xb7, 0x4d}, // orange
    {0x4d, 0xd0, 0xe1}, // cyan
    {0xf4, 0x8f, 0xb1}, // pink
    {0xc5, 0xe1, 0xa5}, // pale green
    {0xb3, 0x9d, 0xdb}, // lavender
    {0xff, 0xcc, 0x80}, // apricot
    {0x90, 0xca, 0xf9}, // sky
    {0xbc, 0xaa, 0xa4}, // taupe
    {0x80, 0xcb, 0xc4}, // sea green
    {0xff, 0x8a, 0x80}, // salmon
}};

double linearChannel(std::uint8_t value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

const SpeakerPalette& speakerPalette(Background background) {
    return background == Background::Dark ? DarkPalette : LightPalette;
}

// Mid-grey (#767676) has about equal contrast to black and white: above it, dark text reads.
Background backgroundOf(Rgb windowColour) {
    return relativeLuminance(windowColour) < 0.18 ? Background::Dark : Background::Light;
}

std::uint32_t fnv1a(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash;
}

std::size_t speakerColourIndex(std::string_view name) {
    return fnv1a(name) % SpeakerPaletteSize;
}

Rgb speakerColour(std::string_view name, Background background) {
    return speakerPalette(background)[speakerColourIndex(name)];
}

std::string hexText(Rgb colour) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text = "#";
    for (const std::uint8_t channel : {colour.red, colour.green, colour.blue}) {
        text += Digits[channel >> 4];
        text += Digits[channel & 0xf];
    }
    return text;
}

double relativeLuminance(Rgb colour) {
    return 0.2126 * linearChannel(colour.red) + 0.7152 * linearChannel(colour.green) +
           0.0722 * linearChannel(colour.blue);
}

} // namespace tablelink
