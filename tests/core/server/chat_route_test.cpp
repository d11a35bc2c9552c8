/*
 * Feeds chat lines to routeOfChatLine on a fixed table of four rows and checks who would receive
 * them. The table of cases covers the kind of route and its rows; the calls after it cover the
 * name kept for an unmatched addressee and the offset where the words begin behind a tab and an
 * address.
 */
#include "core/server/chat_route.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

struct RouteCase {
    const char* text;
    int sender;
    bool reachGm;
    ChatRoute::Kind kind;
    // Ascending row indices, empty unless the line is a whisper. For "@Ann Lee hi" from row 1 they
    // are {1, 3}, and reachGm adds the game master's row to give {1, 2, 3}.
    std::vector<int> rows;
};

TEST(ChatRoute, AWhisperReachesItsSenderAndAddresseeAndTheGameMasterOnlyWhenTheTableSaysSo) {
    const std::vector<std::string> rows{"Host", "花子", "太郎", "Ann Lee"};
    // No row is called "GM", so "@GM" can reach row 2 only through this index.
    const int gm = 2;
    using K = ChatRoute::Kind;
    const RouteCase cases[] = {
        {"hello", 1, false, K::Everyone, {}},
        {"[雑談] hello", 1, false, K::Everyone, {}},
        {"@Ann Lee hi", 1, false, K::Whisper, {1, 3}},
        {"@Ann Lee hi", 1, true, K::Whisper, {1, 2, 3}},
        {"[雑談] ＠Host hi", 3, false, K::Whisper, {0, 3}},
        {"@GM 質問", 1, false, K::Whisper, {1, 2}},
        {"@GM 質問", 1, true, K::Whisper, {1, 2}},
        {"@花子 memo to self", 1, false, K::Whisper, {1}},
        {"@Bob hi", 1, false, K::UnknownAddressee, {}},
    };
    for (const RouteCase& c : cases) {
        const ChatRoute route = routeOfChatLine(c.text, c.sender, rows, gm, TableTabs(), c.reachGm);
        EXPECT_EQ(route.kind, c.kind) << c.text;
        EXPECT_EQ(route.rows, c.rows) << c.text;
    }
    EXPECT_EQ(routeOfChatLine("@Bob hi", 1, rows, gm, TableTabs(), false).addressee, "Bob");
    // The tab, the address and the blank after it are all skipped, which leaves the dice command
    // at the front of the words.
    const std::string_view text = "[雑談] @太郎 2D6";
    EXPECT_EQ(text.substr(routeOfChatLine(text, 1, rows, gm, TableTabs(), false).wordsStart),
              "2D6");
}

} // namespace
} // namespace tablelink
