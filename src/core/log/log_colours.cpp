/*
 * Fixed tables choose a colour from a line's kind and the background; the same two greys serve
 * notices, secret rolls and time stamps.
 */
#include "core/log/log_colours.h"

namespace tablelink {

namespace {
// Each is named after the background it is drawn on, so LightGrey is the darker of the two.
constexpr Rgb LightGrey{0x6b, 0x6b, 0x6b};
constexpr Rgb DarkGrey{0xa8, 0xa8, 0xa8};
} // namespace

std::optional<Rgb> lineKindColour(LogLineKind kind, Background background) {
    const bool dark = background == Background::Dark;
    switch (kind) {
    case LogLineKind::Chat:
        return std::nullopt;
    case LogLineKind::Notice:
    case LogLineKind::DiceSecret:
        return dark ? DarkGrey : LightGrey;
    case LogLineKind::DiceSuccess:
        return dark ? Rgb{0xff, 0x7a, 0x7a} : Rgb{0xc0, 0x00, 0x00};
    case LogLineKind::DiceFailure:
        return dark ? Rgb{0x7a, 0xb0, 0xff} : Rgb{0x00, 0x40, 0xc0};
    case LogLineKind::DicePartial:
        return dark ? Rgb{0xe8, 0xa8, 0x40} : Rgb{0x98, 0x58, 0x00};
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn of a kind without a case.
    return std::nullopt;
}

Rgb timeStampColour(Background background) {
    return background == Background::Dark ? DarkGrey : LightGrey;
}

Rgb earlierLineColour(Background background) {
    return background == Background::Dark ? Rgb{0x70, 0xa8, 0xa0} : Rgb{0x3a, 0x70, 0x6a};
}

} // namespace tablelink
