/*
 * Checks how colours are shared out among the names present in a list so that clashing hashes do
 * not look alike. SpeakerColours is fed with successive lists through follow() and remembers who
 * holds which colour, so the order of the calls matters. indexOf() then gives the held colour, or
 * the plain hash colour for a name that holds none.
 */
#include "core/log/speaker_colour.h"
#include "core/log/speaker_colours.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;

// Hash colours: 花子 8, 太郎 8, GM 9, Alice 11, Dave 11, Bob 4.
struct ClashCase {
    // `colours` lists the expected indexes in the order of `asked`, which may include names that
    // are absent from the last list.
    const char* name;
    std::vector<Rows> lists; // followed one after the other
    Rows asked;
    std::vector<std::size_t> colours;
};

class SpeakerColourClashes : public ::testing::TestWithParam<ClashCase> {};

TEST_P(SpeakerColourClashes, PresentNamesGetDistinctColoursInListOrder) {
    // The cases build on these two names clashing at 8; if the hash or the palette size changed,
    // this stops the test before it gives misleading results.
    ASSERT_EQ(speakerColourIndex("花子"), 8u);
    ASSERT_EQ(speakerColourIndex("太郎"), 8u);
    // One object follows the lists in turn, so colours held from an earlier list carry over to the
    // next.
    SpeakerColours colours;
    for (const Rows& rows : GetParam().lists)
        colours.follow(rows);
    std::vector<std::size_t> got;
    for (const std::string& name : GetParam().asked)
        got.push_back(colours.indexOf(name));
    EXPECT_EQ(got, GetParam().colours);
}

// A clash moves the later name upwards: 太郎 goes from 8 to 9, or to 10 when GM already has 9. After
// 11 comes 0. Holding beats hashing: once 太郎 has 9 it keeps it when 花子 leaves and 8 is free, while
// the absent 花子 is answered with its hash, 8.
INSTANTIATE_TEST_SUITE_P(
    Lists, SpeakerColourClashes,
    ::testing::Values(
        ClashCase{"NoClashKeepsTheHash", {{"GM", "Bob"}}, {"GM", "Bob"}, {9, 4}},
        ClashCase{"TheLaterMovesToTheNextFree", {{"花子", "太郎"}}, {"花子", "太郎"}, {8, 9}},
        ClashCase{
            "NextFreeSkipsTaken", {{"GM", "花子", "太郎"}}, {"GM", "花子", "太郎"}, {9, 8, 10}},
        ClashCase{"NextFreeWrapsAround", {{"Alice", "Dave"}}, {"Alice", "Dave"}, {11, 0}},
        ClashCase{"AStayerKeepsItsColourWhenItsPartnerLeaves",
                  {{"花子", "太郎"}, {"太郎"}},
                  {"太郎", "花子"},
                  {9, 8}},
        ClashCase{"AReturnerTakesWhatIsFree",
                  {{"花子", "太郎"}, {"太郎"}, {"太郎", "花子"}},
                  {"太郎", "花子"},
                  {9, 8}},
        ClashCase{"ANewcomerAboveCannotTakeAStayersColour",
                  {{"太郎"}, {"花子", "太郎"}},
                  {"花子", "太郎"},
                  {9, 8}},
        ClashCase{"AbsentNamesKeepTheirHash",
                  {{"花子", "太郎"}},
                  {"DiceBot", "Bob"},
                  {speakerColourIndex("DiceBot"), 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpeakerColours, AsManyNamesAsThePaletteHoldsAllDiffer) {
    Rows rows;
    for (int i = 0; i < static_cast<int>(SpeakerPaletteSize) + 1; ++i)
        rows.push_back("P" + std::to_string(i + 1)); // P9 and P10 share a hash, P12 and 花子 too
    // Replaces the last name, so there is one name more than there are colours and 花子 is the one
    // left over.
    rows.back() = "花子";
    SpeakerColours colours;
    colours.follow(rows);
    std::set<std::size_t> distinct;
    // Stops before the last row, whose colour has to repeat one of the others.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        distinct.insert(colours.indexOf(rows[i]));
    EXPECT_EQ(distinct.size(), SpeakerPaletteSize);
    EXPECT_EQ(colours.indexOf("花子"), speakerColourIndex("花子")) << "past the palette: the hash";
}

} // namespace
} // namespace tablelink
