/*
 * Chat lines go through placeChatLine with three tabs and three names, and each result is checked
 * for its tab, its whisper and the place where the words begin. A tab prefix stands before a
 * whisper address, and an address that names nobody stays in the words.
 */
#include "core/state/line_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

struct PlacementCase {
    const char* line;
    std::size_t tab;
    const char* whisperTo; // nullptr: not a whisper
    const char* body;
};

TEST(LinePlacement, TabThenWhisperForSpeakersAndTheDice) {
    const TableTabs tabs = *TableTabs::fromTyped("メイン,雑談,情報");
    const std::vector<std::string> rows{"GM役", "花子", "Ann Lee"};
    const PlacementCase cases[] = {
        {"花子 : こんにちは", 0, nullptr, "こんにちは"},
        {"花子 : [雑談] トイレ", 1, nullptr, "トイレ"},
        {"花子 : [雑談] @GM 質問です", 1, "GM", "質問です"},
        {"花子 : @Ann Lee hi", 0, "Ann Lee", "hi"},
        {"花子 : @nobody hi", 0, nullptr, "@nobody hi"},
        {"DiceBot : [情報] 花子 (2D6) ＞ 7[3,4] ＞ 7", 2, nullptr, "花子 (2D6) ＞ 7[3,4] ＞ 7"},
        {"DiceBot : @花子 Ann Lee (1D6) ＞ 3", 0, "花子", "Ann Lee (1D6) ＞ 3"},
        {"a line without a speaker", 0, nullptr, "a line without a speaker"},
    };
    for (const PlacementCase& c : cases) {
        const std::string_view line = c.line;
        const LinePlacement placed = placeChatLine(line, tabs, rows, 0);
        EXPECT_EQ(placed.tab, c.tab) << c.line;
        EXPECT_EQ(placed.whisper, c.whisperTo != nullptr) << c.line;
        if (c.whisperTo) {
            EXPECT_EQ(placed.whisperTo, c.whisperTo) << c.line;
        }
        // bodyStart counts bytes from the start of the whole line, not from the end of the
        // speaker: 花子 takes 6 and " : " takes 3, so こんにちは begins at 9.
        EXPECT_EQ(line.substr(placed.bodyStart), c.body) << c.line;
    }
}

} // namespace
} // namespace tablelink
