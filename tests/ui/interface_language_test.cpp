// The windows in the language of the locale: English as the sources write it, Japanese
// throughout under a Japanese locale, Qt's own texts alike; the table's shared texts (its tabs,
// the game systems' names) stay as they are.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include "qtnet/interface_language.h"
#include "station_rig.h"

namespace tablelink {
namespace {

using uitest::StationRig;

bool hasJapanese(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x3000)
            return true;
    }
    return false;
}

// Every text a user reads on the three windows and in their menus: what was given to tr().
QStringList shownTexts(const StationRig& rig) {
    QStringList texts{rig.main->windowTitle(), rig.dialog->windowTitle(),
                      rig.screen->windowTitle()};
    const QList<QWidget*> windows{rig.main.get(), rig.dialog, rig.screen.get()};
    for (QWidget* window : windows) {
        for (const QAction* action : window->findChildren<QAction*>()) {
            // The game systems' names are theirs, in both languages.
            if (!action->text().isEmpty() && !action->text().contains(QLatin1Char('(')))
                texts << action->text();
        }
        for (const QMenu* menu : window->findChildren<QMenu*>())
            texts << menu->title();
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!button->text().isEmpty() && button->objectName() != QStringLiteral("FindClose"))
                texts << button->text();
        }
        for (const QGroupBox* box : window->findChildren<QGroupBox*>())
            texts << box->title();
        for (const QDockWidget* dock : window->findChildren<QDockWidget*>())
            texts << dock->windowTitle();
    }
    texts << rig.main->findChild<QTabBar*>(QStringLiteral("ChatTabs"))->tabText(0);
    const auto* secrets = rig.screen->findChild<QTreeWidget*>(QStringLiteral("SecretResults"));
    for (int i = 0; i + 1 < secrets->columnCount(); ++i)
        texts << secrets->headerItem()->text(i);
    texts.removeAll(QString());
    return texts;
}

// Texts that read the same in either language.
const QStringList kEither{QStringLiteral("tablelink"), QStringLiteral("GM"),
                          QStringLiteral("UTF-8"), QStringLiteral("Shift-JIS")};

TEST(InterfaceLanguage, WithoutAJapaneseLocaleEveryWindowTextIsEnglish) {
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        const InterfaceLanguage language(locale);
        StationRig rig;
        for (const QString& text : shownTexts(rig))
            EXPECT_FALSE(hasJapanese(text)) << text.toStdString();
        EXPECT_EQ(rig.dialog->findChild<QPushButton*>(QStringLiteral("B_Cnsl"))->text(),
                  QStringLiteral("Cancel"));
    }
}

TEST(InterfaceLanguage, UnderAJapaneseLocaleEveryWindowTextIsJapanese) {
    const InterfaceLanguage language(QLocale(QLocale::Japanese, QLocale::Japan));
    ASSERT_TRUE(language.translated());
    StationRig rig;
    for (const QString& text : shownTexts(rig)) {
        if (!kEither.contains(text)) {
            EXPECT_TRUE(hasJapanese(text)) << "\"" << text.toStdString() << "\"";
        }
    }
    EXPECT_EQ(rig.dialog->findChild<QPushButton*>(QStringLiteral("B_Cnsl"))->text(),
              QStringLiteral("キャンセル"));
    EXPECT_EQ(rig.screen->windowTitle(), QStringLiteral("ゲームマスター画面"));
    EXPECT_EQ(rig.dialog->findChild<QLabel*>(QStringLiteral("L_System"))->text(),
              QStringLiteral("ゲームシステム"));
    EXPECT_EQ(rig.dialog->findChild<QCheckBox*>(QStringLiteral("X_GM"))->text(),
              QStringLiteral("GM として参加"));
    // Qt's own, as in the buttons of a question box (qt6-translations-l10n).
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

// The title says what the window is: a server on its port, or who sits at which table.
TEST(InterfaceLanguage, TheTitleNamesTheServersPortOrTheTableJoined) {
    {
        const InterfaceLanguage language(QLocale(QLocale::Japanese, QLocale::Japan));
        StationRig rig;
        rig.serve();
        rig.main->runUpdatePass();
        EXPECT_EQ(rig.main->windowTitle(),
                  QStringLiteral("tablelink — サーバー (ポート %1)").arg(rig.station.serverPort()));
    }
    StationRig rig;
    rig.main->runUpdatePass();
    EXPECT_EQ(rig.main->windowTitle(), QStringLiteral("tablelink"));
    rig.station.setOwnUserName("花子");
    rig.station.openClient("::1", 2000);
    rig.client.raiseConnect();
    rig.main->runUpdatePass();
    EXPECT_EQ(rig.main->windowTitle(), QStringLiteral("tablelink — 花子 @ [::1]:2000"));
    rig.station.leave();
    rig.main->runUpdatePass();
    EXPECT_EQ(rig.main->windowTitle(), QStringLiteral("tablelink"));
}

} // namespace
} // namespace tablelink
