// The chat tabs of the window: the log shows the current tab's lines (すべて: every line), the
// tabs out of sight count what came, a typed line speaks into the current tab, whispers are
// marked in words.
#include "station_rig.h"

#include "core/wire/closed_message.h"
#include "qtnet/interface_language.h"
#include "ui/chat_tab_bar.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tablelink::uitest {
namespace {

// A client of a table whose server announced three tabs, with 花子 and 太郎 at it.
struct TabsRig : StationRig {
    TabsRig() {
        station.setOwnUserName("花子");
        join();
        receive("UserList", "GM,花子,太郎");
        receive("Message", "DiceBot : タブ: メイン / 雑談 / 情報");
        tabs = control<ChatTabBar>("ChatTabs");
    }
    void receive(const char* command, const std::string& argument) {
        client.deliver(encodeClosedMessage(command, argument));
    }
    ChatTabBar* tabs = nullptr;
};

TEST(ChatTabs, TheLogShowsTheCurrentTabAndTheOthersCountWhatCame) {
    const InterfaceLanguage japanese(QLocale(QLocale::Japanese, QLocale::Japan));
    TabsRig rig;
    ASSERT_EQ(rig.tabs->count(), 4);
    EXPECT_EQ(rig.tabs->tabText(0), "すべて");

    rig.tabs->setCurrentIndex(1); // メイン
    rig.receive("Message", "太郎 : story");
    rig.receive("Message", "太郎 : [雑談] トイレ行ってきます");
    rig.receive("Message", "DiceBot : [雑談] 太郎 (1D6) ＞ 3");
    EXPECT_TRUE(rig.chatLog().contains("太郎 : story"));
    EXPECT_FALSE(rig.chatLog().contains("トイレ"));
    EXPECT_EQ(rig.tabs->unreadCount(2), 2);
    EXPECT_EQ(rig.tabs->tabText(2), "雑談 (2)");
    EXPECT_EQ(rig.tabs->unreadCount(0), 2);

    rig.tabs->setCurrentIndex(2);
    EXPECT_TRUE(rig.chatLog().contains("トイレ行ってきます"));
    EXPECT_TRUE(rig.chatLog().contains("(1D6) ＞ 3"));
    EXPECT_FALSE(rig.chatLog().contains("story"));
    EXPECT_EQ(rig.tabs->tabText(2), "雑談");

    rig.tabs->setCurrentIndex(0);
    EXPECT_TRUE(rig.chatLog().contains("story"));
    EXPECT_TRUE(rig.chatLog().contains("トイレ"));
}

TEST(ChatTabs, ATypedLineSpeaksIntoTheCurrentTab) {
    TabsRig rig;
    rig.tabs->setCurrentIndex(3); // 情報
    auto* entry = rig.control<QLineEdit>("Edit1");
    entry->setText(QStringLiteral("地図を見た"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_TRUE(rig.client.writes().back().find("花子 : [情報] 地図を見た") != std::string::npos)
        << rig.client.writes().back();

    rig.tabs->setCurrentIndex(0); // すべて speaks into the first tab, without a prefix
    entry->setText(QStringLiteral("hello"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_TRUE(rig.client.writes().back().find("\"花子 : hello\"") != std::string::npos)
        << rig.client.writes().back();
}

TEST(ChatTabs, AWhisperIsMarkedInWordsInTheLogAndTabsFollowTheServer) {
    TabsRig rig;
    rig.receive("Message", "太郎 : @花子 secret plan");
    EXPECT_TRUE(rig.chatLog().contains("《秘話》 @花子 secret plan"))
        << rig.chatLog().toStdString();
    rig.receive("Message", "DiceBot : タブ: メイン / 作戦");
    EXPECT_EQ(rig.tabs->count(), 3);
    EXPECT_EQ(rig.tabs->tabText(2), "作戦");
}

} // namespace
} // namespace tablelink::uitest
