// The window's character parts over the test doubles: the chat entry's history and completion,
// the character panel's palette, a line spoken as a character as the log and the participant list
// draw it, and the lines that call on this station's user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDockWidget>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/wire/closed_message.h"
#include "station_rig.h"
#include "ui/character_dock.h"
#include "ui/entry_history.h"

namespace tablelink {
namespace {

using uitest::formatAt;
using uitest::StationRig;

constexpr const char* kButler = R"({"kind":"character","data":{"name":"執事",
    "params":[{"label":"SKILL","value":"60"}],
    "commands":"CCB<={SKILL} 【目星】\n1D6 {UNKNOWN}\n//DB=+1D4"}})";

void type(QLineEdit* entry, const QString& text) {
    entry->insert(text);
    QTest::keyClick(entry, Qt::Key_Return);
}

TEST(EntryHistory, UpAndDownWalkTheSentLinesAndComeBackToTheTypedOne) {
    const QTemporaryDir dir;
    StationRig rig;
    rig.main->useDataFolder(dir.path());
    rig.serve();
    auto* entry = rig.control<QLineEdit>("Edit1");
    for (const char* line : {"one", "two", "two", "three"})
        type(entry, QString::fromLatin1(line));
    entry->insert(QStringLiteral("draft"));
    QTest::keyClick(entry, Qt::Key_Up);
    EXPECT_EQ(entry->text(), "three");
    QTest::keyClick(entry, Qt::Key_Up);
    EXPECT_EQ(entry->text(), "two"); // a line sent twice running is kept once
    QTest::keyClick(entry, Qt::Key_Up);
    QTest::keyClick(entry, Qt::Key_Up);
    EXPECT_EQ(entry->text(), "one");
    QTest::keyClick(entry, Qt::Key_Down);
    QTest::keyClick(entry, Qt::Key_Down);
    QTest::keyClick(entry, Qt::Key_Down);
    EXPECT_EQ(entry->text(), "draft");

    // Kept across restarts, at most the newest 100, also after the file was compacted.
    for (int i = 0; i < 250; ++i)
        type(entry, QStringLiteral("line %1").arg(i));
    StationRig again;
    again.main->useDataFolder(dir.path());
    const QStringList& kept = again.main->entryHistory().lines();
    ASSERT_EQ(kept.size(), EntryHistory::MaxLines);
    EXPECT_EQ(kept.front(), "line 150");
    EXPECT_EQ(kept.back(), "line 249");
    auto* other = again.control<QLineEdit>("Edit1");
    QTest::keyClick(other, Qt::Key_Up);
    EXPECT_EQ(other->text(), "line 249");
    QFile file(dir.filePath(QStringLiteral("chat-history.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_LE(file.readAll().count('\n'), 2 * EntryHistory::MaxLines);
}

TEST(NameCompletion, TabCompletesParticipantsAndCharactersAndCyclesThem) {
    StationRig rig;
    rig.serve();
    rig.server.join("Alice");
    rig.server.join("Alfred");
    rig.participantList();
    ASSERT_TRUE(rig.main->characterDock().importText(QString::fromUtf8(kButler), {}));
    auto* entry = rig.control<QLineEdit>("Edit1");
    entry->insert(QStringLiteral("hi al"));
    QTest::keyClick(entry, Qt::Key_Tab);
    EXPECT_EQ(entry->text(), "hi Alice");
    QTest::keyClick(entry, Qt::Key_Tab);
    EXPECT_EQ(entry->text(), "hi Alfred");
    QTest::keyClick(entry, Qt::Key_Tab);
    EXPECT_EQ(entry->text(), "hi Alice");
    QTest::keyClick(entry, Qt::Key_Space); // a key typed ends the round
    entry->insert(QStringLiteral("と 執"));
    QTest::keyClick(entry, Qt::Key_Tab);
    EXPECT_EQ(entry->text(), QStringLiteral("hi Alice と 執事"));
    EXPECT_TRUE(entry->hasFocus() || !entry->isVisible()); // Tab did not move on
}

// Pasting asks for a name only when the clipboard holds a plain palette, even one that opens with
// a variable in braces.
TEST(CharacterPanel, PastingAsksForANameOnlyForAPlainPalette) {
    struct Case {
        const char* clipboard;
        bool asks;
        const char* name;
    };
    for (const Case& c : {Case{kButler, false, "執事"}, Case{"{STR} で殴る\n1D6", true, "戦士"}}) {
        StationRig rig;
        CharacterDock& dock = rig.main->characterDock();
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        bool asked = false;
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                asked = true;
                dialog->setTextValue(QStringLiteral("戦士"));
                dialog->accept();
            }
        });
        dock.findChild<QPushButton*>(QStringLiteral("PasteCharacter"))->click();
        EXPECT_EQ(asked, c.asks) << c.clipboard;
        ASSERT_NE(dock.book().current(), nullptr) << c.clipboard;
        EXPECT_EQ(dock.book().current()->name, c.name);
    }
}

TEST(CharacterPanel, ClickOffersTheExpandedLineAndDoubleClickSendsItAsTheCharacter) {
    StationRig rig;
    rig.serve();
    auto& guest = rig.server.join("Guest");
    CharacterDock& dock = rig.main->characterDock();
    ASSERT_TRUE(dock.importText(QString::fromUtf8(kButler), {}));
    auto* palette = dock.findChild<QListWidget*>(QStringLiteral("PaletteList"));
    ASSERT_EQ(palette->count(), 2);
    auto* entry = rig.control<QLineEdit>("Edit1");

    const QRect first = palette->visualItemRect(palette->item(0));
    QTest::mouseClick(palette->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(entry->text(), QStringLiteral("CCB<=60 【目星】"));
    QTest::mouseDClick(palette->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(entry->text(), ""); // the offered line went out
    EXPECT_EQ(guest.writes().back(),
              encodeClosedMessage(command::Message, "執事 (User 1) : CCB<=60 【目星】"));

    // The filter hides what does not match; an unknown variable goes as written, with a notice.
    dock.findChild<QLineEdit*>(QStringLiteral("PaletteFilter"))->setText(QStringLiteral("1d6"));
    EXPECT_TRUE(palette->item(0)->isHidden());
    palette->setCurrentRow(1);
    QTest::keyClick(palette, Qt::Key_Return);
    EXPECT_EQ(guest.writes().at(guest.writes().size() - 2),
              encodeClosedMessage(command::Message, "執事 (User 1) : 1D6 {UNKNOWN}"));
    EXPECT_TRUE(rig.chatLog().contains(QStringLiteral("変数 {UNKNOWN} は定義されていません")));

    // Speaking as oneself again: the palette still offers its lines.
    dock.findChild<QCheckBox*>(QStringLiteral("SpeakAs"))->setChecked(false);
    type(entry, QStringLiteral("{SKILL}"));
    EXPECT_EQ(guest.writes().back(), encodeClosedMessage(command::Message, "User 1 : 60"));
}

TEST(CharacterLines, TheLogDrawsTheCharacterAndTheListShowsWhoSpeaksAsWhom) {
    StationRig rig;
    rig.serve();
    auto& alice = rig.server.join("Alice");
    rig.server.deliver(alice, command::Message, "医者 (Alice) : User 1 さん、診ます");
    rig.server.deliver(alice, command::Message, "Alice : 1D6");
    const QString log = rig.chatLog();
    EXPECT_TRUE(log.contains(QStringLiteral("医者 (Alice) : User 1 さん、診ます")))
        << log.toStdString();

    // The player's name after the character, smaller; the line calls on User 1: marked.
    rig.main->show(); // the lines get their colours as they are first drawn
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.main.get()));
    uitest::runUntilIdle();
    auto* view = rig.control<ChatLogView>("Memo1");
    int block = 0;
    while (block < view->lineCount() &&
           !view->lineText(block).startsWith(QStringLiteral("医者 (Alice)")))
        ++block;
    ASSERT_LT(block, view->lineCount());
    // "医者" in the speaker's size, " (Alice)" smaller, in the same colour.
    EXPECT_TRUE(formatAt(*view, block, 4).hasProperty(QTextFormat::FontPixelSize) ||
                formatAt(*view, block, 4).hasProperty(QTextFormat::FontPointSize));
    EXPECT_FALSE(formatAt(*view, block, 0).hasProperty(QTextFormat::FontPixelSize) ||
                 formatAt(*view, block, 0).hasProperty(QTextFormat::FontPointSize));
    EXPECT_EQ(formatAt(*view, block, 0).foreground(), formatAt(*view, block, 4).foreground());
    EXPECT_TRUE(view->isMarked(block));
    EXPECT_FALSE(view->isMarked(block + 1));

    // Alice spoke as herself last: no character after her name.
    EXPECT_EQ(rig.participantList()->item(1)->text(), "Alice");
    rig.server.deliver(alice, command::Message, "医者 (Alice) : また");
    EXPECT_EQ(rig.participantList()->item(1)->text(), QStringLiteral("Alice — 医者"));

    ASSERT_TRUE(rig.main->characterDock().importText(QString::fromUtf8(kButler), {}));
    EXPECT_EQ(rig.participantList()->item(0)->text(), QStringLiteral("★ User 1 — 執事"));
}

TEST(CharacterLines, ALineThatCallsOnTheUserSoundsOnlyWhenSwitchedOn) {
    StationRig rig;
    rig.main->setMentionBeep(rig.beep);
    rig.serve();
    auto& alice = rig.server.join("Alice");
    rig.participantList();
    const int before = rig.beep.count;
    rig.server.deliver(alice, command::Message, "Alice : user 1?");
    EXPECT_EQ(rig.beep.count, before);
    rig.main->setMentionSound(true);
    rig.server.deliver(alice, command::Message, "Alice : user 1!");
    rig.server.deliver(alice, command::Message, "Alice : nobody");
    EXPECT_EQ(rig.beep.count, before + 1);
}

} // namespace
} // namespace tablelink
