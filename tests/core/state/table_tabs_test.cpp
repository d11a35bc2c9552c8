/*
 * Checks the list of tabs from what is typed, through the announcement that carries it to the
 * others, to the prefix that places a line. A typed list and its announcement must give equal
 * tabs, and a bad list gives no tabs but a reason.
 */
#include "core/state/table_tabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

using Names = std::vector<std::string>;

TEST(TableTabs, AnnouncementRoundTripsAndDefaultsToMainAndSideTalk) {
    const TableTabs tabs;
    EXPECT_EQ(tabs.names(), (Names{"メイン", "雑談"}));
    const auto typed = TableTabs::fromTyped(" メイン，雑談 , 情報");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->announcement(), "タブ: メイン / 雑談 / 情報");
    EXPECT_EQ(TableTabs::fromAnnouncement(typed->announcement()), typed);
    EXPECT_FALSE(TableTabs::fromAnnouncement("花子 (2D6) ＞ 7"));
}

TEST(TableTabs, RefusesListsATableCannotHave) {
    for (const char* typed :
         {"", "a,,b", "a,a", "1,2,3,4,5,6,7,8,9", "[x]", "a/b", "12345678901234567", "\x01"}) {
        std::string why;
        EXPECT_FALSE(TableTabs::fromTyped(typed, &why)) << typed;
        EXPECT_FALSE(why.empty()) << typed;
    }
    // The bound of 16 counts characters, not bytes: the second name has 16 characters in 48 bytes.
    // One more, as in the list above, is refused.
    EXPECT_TRUE(TableTabs::fromTyped("1234567890123456,一二三四五六七八九十一二三四五六"));
}

struct PlaceCase {
    const char* text;
    std::size_t tab;
    const char* after;
};

TEST(TableTabs, PlacesALineByItsPrefixOnlyForAListedTabOtherThanTheFirst) {
    const TableTabs tabs = *TableTabs::fromTyped("メイン,雑談,情報");
    const PlaceCase cases[] = {
        {"[雑談] トイレ行ってきます", 1, "トイレ行ってきます"},
        {"[情報] 2D6", 2, "2D6"},
        {"［雑談］ 全角", 1, "全角"},
        {"[雑談]no blank", 1, "no blank"},
        {"[メイン] first tab's prefix stays text", 0, "[メイン] first tab's prefix stays text"},
        {"[作戦] unknown", 0, "[作戦] unknown"},
        {"hello [雑談] in the middle", 0, "hello [雑談] in the middle"},
        {"[雑談", 0, "[雑談"},
        {"[雑談］ mixed brackets", 0, "[雑談］ mixed brackets"},
        {"", 0, ""},
        {"[雑談] あいうえおかきくけこさしすせそたちつてとなにぬねの", 1,
         "あいうえおかきくけこさしすせそたちつてとなにぬねの"},
    };
    for (const PlaceCase& c : cases) {
        const std::string_view text = c.text;
        const TableTabs::Placement placed = tabs.place(text);
        EXPECT_EQ(placed.tab, c.tab) << c.text;
        // textStart is a byte offset into the given text. "[雑談] " takes 9 bytes, and with
        // full-width brackets it takes 13.
        EXPECT_EQ(text.substr(placed.textStart), c.after) << c.text;
    }
    // The first tab has no prefix, which is why "[メイン]" above stays part of the words.
    EXPECT_EQ(tabs.prefixOf(0), "");
    EXPECT_EQ(tabs.prefixOf(2), "[情報] ");
}

} // namespace
} // namespace tablelink
