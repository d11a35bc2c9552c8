/*
 * Checks how a speaker's name becomes a readable colour and how a log line is divided into speaker
 * and text. A name is hashed, the hash modulo the palette size gives an index, and the background
 * chooses the palette that index is applied to. The palettes are measured against the lightest and
 * darkest window colour they have to work on. The functions under test are called without any
 * set-up, so the tests can run in any order.
 */
#include "core/base/speaker_split.h"
#include "core/log/log_colours.h"
#include "core/log/speaker_colour.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tablelink {
namespace {

// The WCAG ratio: lighter luminance over darker, each raised by 0.05. Sorting them first makes the
// argument order irrelevant; white against black gives 1.05 / 0.05 = 21.
double contrast(Rgb a, Rgb b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Published FNV-1a (32 bit) values: the colours must not change between builds or stations.
TEST(SpeakerColour, HashesWithFnv1a) {
    EXPECT_EQ(fnv1a(""), 0x811c9dc5u);
    EXPECT_EQ(fnv1a("a"), 0xe40c292cu);
    EXPECT_EQ(fnv1a("foobar"), 0xbf9cf968u);
    EXPECT_EQ(speakerColourIndex("foobar"), 0xbf9cf968u % SpeakerPaletteSize);
    // Bytes above 0x7f count unsigned.
    EXPECT_EQ(fnv1a("\xff"), (0x811c9dc5u ^ 0xffu) * 16777619u);
}

TEST(SpeakerColour, SameNameSameColourOnEitherBackground) {
    for (const Background background : {Background::Light, Background::Dark}) {
        const auto& palette = speakerPalette(background);
        // The index comes from the name alone, so a speaker keeps the same palette position when
        // the background changes.
        EXPECT_EQ(speakerColour("アリス", background), palette[speakerColourIndex("アリス")]);
    }
}

// `lightest` and `darkest` bound the window colours that count as this background.
struct PaletteCase {
    const char* name;
    Background background;
    Rgb lightest;
    Rgb darkest;
};

class PaletteReadability : public testing::TestWithParam<PaletteCase> {};

// WCAG AA for normal text, over the range of window colours each palette is meant for; the
// colours of dice results and notices too.
TEST_P(PaletteReadability, KeepsTheContrastOfBodyText) {
    const PaletteCase& c = GetParam();
    std::vector<Rgb> colours(speakerPalette(c.background).begin(),
                             speakerPalette(c.background).end());
    // These kinds must have a colour of their own on both backgrounds, since the result is
    // dereferenced unchecked.
    for (const LogLineKind kind :
         {LogLineKind::Notice, LogLineKind::DiceSuccess, LogLineKind::DiceFailure,
          LogLineKind::DicePartial, LogLineKind::DiceSecret})
        colours.push_back(*lineKindColour(kind, c.background));
    colours.push_back(timeStampColour(c.background));
    for (const Rgb colour : colours) {
        // Both ends are measured because the tight one differs: dark text loses contrast on the
        // darkest light window, light text on the lightest dark one.
        EXPECT_GE(contrast(colour, c.lightest), 4.5) << hexText(colour);
        EXPECT_GE(contrast(colour, c.darkest), 4.5) << hexText(colour);
    }
    // Two equal entries would make two speakers look alike even with different indexes.
    std::set<std::string> distinct;
    for (const Rgb colour : speakerPalette(c.background))
        distinct.insert(hexText(colour));
    EXPECT_EQ(distinct.size(), SpeakerPaletteSize);
    EXPECT_EQ(backgroundOf(c.lightest), c.background);
    EXPECT_EQ(backgroundOf(c.darkest), c.background);
}

INSTANTIATE_TEST_SUITE_P(
    Backgrounds, PaletteReadability,
    testing::Values(PaletteCase{"Light", Background::Light, {255, 255, 255}, {0xef, 0xef, 0xef}},
                    PaletteCase{"Dark", Background::Dark, {0x35, 0x35, 0x35}, {0x1e, 0x1e, 0x1e}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpeakerColour, WritesHexText) {
    EXPECT_EQ(hexText({0x00, 0x7f, 0xff}), "#007fff");
}

// An absent speaker (nullopt) and an empty one ("") are different results: the first means that
// the line has no separator.
struct SplitCase {
    const char* name;
    const char* line;
    std::optional<std::string_view> speaker;
    std::string_view text;
};

class SpeakerSplitting : public testing::TestWithParam<SplitCase> {};

TEST_P(SpeakerSplitting, SplitsAtTheFirstSeparator) {
    const SpeakerSplit split = splitSpeaker(GetParam().line);
    EXPECT_EQ(split.speaker, GetParam().speaker);
    EXPECT_EQ(split.text, GetParam().text);
}

// The separator is " : " with both spaces, so "Alice: hello" stays whole. Later separators belong
// to the text.
INSTANTIATE_TEST_SUITE_P(
    Lines, SpeakerSplitting,
    testing::Values(SplitCase{"Plain", "Alice : hello", "Alice", "hello"},
                    SplitCase{"SecondSeparatorIsText", "Alice : a : b", "Alice", "a : b"},
                    SplitCase{"NoSeparator", "Alice: hello", std::nullopt, "Alice: hello"},
                    SplitCase{"EmptyName", " : hello", "", "hello"},
                    SplitCase{"EmptyText", "Alice : ", "Alice", ""},
                    SplitCase{"Empty", "", std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tablelink
