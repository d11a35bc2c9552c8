/*
 * Drives a real ConnectDialog through its Qt widgets and checks what its accessors return as well
 * as what a user meets: texts, enabled controls, focus, geometry, warnings and beeps. Most tests
 * share a fixture that builds a fresh dialog over a shown main window and looks its controls up by
 * object name. Tests that depend on focus first wait for the dialog to become the active window,
 * and tests of the modal answer queue their steps before entering execute(), which blocks until
 * the dialog closes. The two tests outside the fixture build dialogs of their own, because the
 * application font, the language or the main window's place must be set beforehand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

#include "doubles/counting_beep.h"
#include "qtnet/interface_language.h"
#include "ui/connect_dialog.h"
#include "ui/number_edit.h"

namespace tablelink {
namespace {

using fakes::CountingBeep;

// GoogleTest builds a new fixture for each test, so no setting carries over from one to the next.
// The order of the members matters: mainWindow and beep come before dlg, which is given both, and
// dlg comes before the pointers looked up in it. Destruction runs the other way, so dlg is gone
// before the window and the beep it was given.
struct ModeDlgFixture : ::testing::Test {
    QWidget mainWindow;
    CountingBeep beep;
    ConnectDialog dlg{&mainWindow, beep, U'.'};
    QLineEdit* ip = dlg.findChild<QLineEdit*>("E_IP");
    NumberEdit* port = dlg.findChild<NumberEdit*>("E_Port");
    QLineEdit* name = dlg.findChild<QLineEdit*>("E_UsrN");
    QComboBox* encoding = dlg.findChild<QComboBox*>("C_Enc");
    QCheckBox* reconnect = dlg.findChild<QCheckBox*>("X_Recn");
    QCheckBox* tls = dlg.findChild<QCheckBox*>("X_Tls");
    QLineEdit* password = dlg.findChild<QLineEdit*>("E_Pass");
    QLineEdit* gmPassword = dlg.findChild<QLineEdit*>("E_GMPass");
    QCheckBox* joinAsGm = dlg.findChild<QCheckBox*>("X_GM");
    QCheckBox* remember = dlg.findChild<QCheckBox*>("X_Remember");
    QPushButton* connectButton = dlg.findChild<QPushButton*>("B_Cnct");
    QPushButton* cancelButton = dlg.findChild<QPushButton*>("B_Cnsl");
    // The order of this list is relied on throughout: modes[0] is the client button and modes[1]
    // the server button, which StartsWithDefaults confirms by their captions.
    QList<QRadioButton*> modes =
        dlg.findChild<QGroupBox*>("SelectMode")->findChildren<QRadioButton*>();

    ModeDlgFixture() {
        // The window gets its place and is shown before any test shows the dialog, because the
        // first showing is centred over it.
        mainWindow.setGeometry(300, 200, 500, 400);
        mainWindow.show();
    }

    // Waits until the dialog is the active window, so that focus moves as it would for a user.
    bool showDialog() {
        dlg.show();
        // qWaitFor keeps processing events until the condition holds or its timeout passes. It
        // returns false on a timeout, so callers assert the result before they look at focus.
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == &dlg; });
    }

    // Runs `steps` inside the modal loop of execute(); the steps are expected to close the dialog.
    bool executeWith(std::function<void()> steps) {
        bool ran = false;
        // The zero timer is queued before execute() is entered, so it fires inside that call's
        // event loop, when the dialog is already open. The captured locals are still alive then,
        // because execute() has not returned.
        QTimer::singleShot(0, &dlg, [&] {
            if (QTest::qWaitFor([this] { return QApplication::activeWindow() == &dlg; })) {
                steps();
            }
            // This is set even when activation timed out and the steps were skipped. The dialog is
            // then still visible, so the check below reports that case as a failure.
            ran = true;
            if (dlg.isVisible()) {
                ADD_FAILURE() << "steps left the dialog open";
                // Closing the dialog is what lets execute() return; without it a forgotten close
                // would hang the test run instead of failing one test.
                dlg.close();
            }
        });
        const bool result = dlg.execute();
        EXPECT_TRUE(ran);
        return result;
    }
};

TEST_F(ModeDlgFixture, StartsWithDefaults) {
    EXPECT_EQ(dlg.windowTitle(), "Connection settings");
    EXPECT_EQ(dlg.size(), QSize(305, 365));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    // The mask covers both hints, so the expectation fails if either button is offered.
    EXPECT_FALSE(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.connectRequested());
    EXPECT_EQ(dlg.mode(), 0);
    ASSERT_EQ(modes.size(), 2);
    EXPECT_EQ(modes[0]->text(), "CLIENT mode");
    EXPECT_EQ(modes[1]->text(), "SERVER mode");
    EXPECT_EQ(dlg.address(), "127.0.0.1");
    EXPECT_EQ(port->text(), "2000");
    EXPECT_EQ(port->textAlignment(), NumberEdit::TextAlignment::RightJustify);
    EXPECT_FALSE(port->integerOnly());
    EXPECT_EQ(dlg.port(), 2000);
    EXPECT_EQ(dlg.userName(), "User 1");
    EXPECT_EQ(dlg.encoding(), WireCharset::Utf8);
    EXPECT_TRUE(dlg.reconnect());
    EXPECT_EQ(dlg.warning(), "");
    EXPECT_EQ(cancelButton->text(), "Cancel");
    for (QPushButton* b : {connectButton, cancelButton}) {
        // In a QDialog, an auto-default or default button is pressed by Enter from other controls.
        // Both properties must stay off, or Enter in the name or address field would answer the
        // dialog, which other tests here forbid.
        EXPECT_FALSE(b->autoDefault());
        EXPECT_FALSE(b->isDefault());
    }
}

// The serving station chooses the game; a client plays what its server announces.
TEST_F(ModeDlgFixture, TheGameSystemIsChosenInServerModeOnly) {
    auto* system = dlg.findChild<QComboBox*>("C_System");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->count(), 7);
    EXPECT_EQ(system->itemText(0), "None");
    EXPECT_EQ(dlg.gameSystem(), "");
    // Client mode is the initial one, so the box starts out disabled.
    EXPECT_FALSE(system->isEnabled());
    dlg.setMode(ConnectDialog::Server);
    EXPECT_TRUE(system->isEnabled());
    dlg.setGameSystem("Cthulhu7th");
    EXPECT_EQ(dlg.gameSystem(), "Cthulhu7th");
    EXPECT_EQ(system->currentText(), "新クトゥルフ神話TRPG");
    // An identifier the list lacks does not leave the earlier choice in place: "Cthulhu7th" is
    // dropped and the result is the empty string, the same as for "None".
    dlg.setGameSystem("Nope");
    EXPECT_EQ(dlg.gameSystem(), "");
    dlg.setMode(ConnectDialog::Client);
    EXPECT_FALSE(system->isEnabled());
}

// The serving station may also serve the page to browsers, on a port other than the table's.
TEST_F(ModeDlgFixture, TheWebPageIsChosenInServerModeOnlyOnAPortOfItsOwn) {
    auto* web = dlg.findChild<QCheckBox*>("X_Web");
    auto* webPort = dlg.findChild<NumberEdit*>("E_WebPort");
    ASSERT_NE(web, nullptr);
    ASSERT_NE(webPort, nullptr);
    EXPECT_FALSE(web->isEnabled());
    EXPECT_FALSE(webPort->isEnabled());
    // nullopt stands for not serving the page, so the number in the disabled port field is not
    // reported.
    EXPECT_EQ(dlg.webPort(), std::nullopt);
    dlg.setMode(ConnectDialog::Server);
    EXPECT_TRUE(web->isEnabled());
    // Two conditions enable the port field, server mode and the ticked box, and only the first
    // holds at this point.
    EXPECT_FALSE(webPort->isEnabled()) << "the port waits for the choice";
    web->setChecked(true);
    EXPECT_TRUE(webPort->isEnabled());
    EXPECT_EQ(dlg.webPort(), std::optional<std::uint16_t>(8080));

    ASSERT_TRUE(showDialog());
    // Both fields hold 2000, so each is a valid port by itself and only the clash can cause the
    // refusal. Focus then goes to the web port, the field to be changed.
    port->setText("2000");
    webPort->setText("2000");
    connectButton->click();
    EXPECT_TRUE(dlg.isVisible()) << "the table's own port";
    EXPECT_NE(dlg.warning(), "");
    EXPECT_EQ(QApplication::focusWidget(), webPort);
    webPort->setText("70000");
    connectButton->click();
    EXPECT_TRUE(dlg.isVisible()) << "not a port";
    // The warning goes as soon as the text changes, before the next click; the click then finds
    // 8081, in range and different from 2000, and is accepted.
    webPort->setText("8081");
    EXPECT_EQ(dlg.warning(), "");
    connectButton->click();
    EXPECT_TRUE(dlg.connectRequested());
    EXPECT_EQ(dlg.webPort(), std::optional<std::uint16_t>(8081));

    // A port passed along with false is not reported: webPort() depends on the choice first and on
    // the number second.
    dlg.setWebPage(false, 9000);
    EXPECT_EQ(dlg.webPort(), std::nullopt);
    EXPECT_FALSE(dlg.webPage());
    dlg.setMode(ConnectDialog::Client);
    EXPECT_FALSE(web->isEnabled());
}

// The served table sets both passwords; a client presents the game master's when it joins as one
// and answers the table's when asked. Each mode keeps its own game master's password.
TEST_F(ModeDlgFixture, PasswordFieldsFollowTheModeAndNeverShowTheirText) {
    for (QLineEdit* field : {password, gmPassword}) {
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password) << field->objectName().toStdString();
        EXPECT_EQ(field->text(), "");
    }
    EXPECT_EQ(joinAsGm->text(), "Join as game master");
    EXPECT_EQ(remember->text(), "Remember passwords");
    EXPECT_FALSE(dlg.rememberPasswords());
    // The first two members are the inputs; the last three say which controls must be enabled as a
    // result.
    struct State {
        ConnectDialog::Mode mode;
        bool joinAsGm;
        bool password, joinAsGmChoice, gmPassword;
    };
    // The game master's password is open to a client only when it joins as one, and to a server
    // regardless of that choice: the last row keeps it enabled with the choice off. The table
    // password and the join box depend on the mode alone.
    for (State c : {State{ConnectDialog::Client, false, false, true, false},
                    State{ConnectDialog::Client, true, false, true, true},
                    State{ConnectDialog::Server, true, true, false, true},
                    State{ConnectDialog::Server, false, true, false, true}}) {
        dlg.setMode(c.mode);
        dlg.setJoinAsGameMaster(c.joinAsGm);
        SCOPED_TRACE(testing::Message() << c.mode << c.joinAsGm);
        EXPECT_EQ(password->isEnabled(), c.password);
        EXPECT_EQ(joinAsGm->isEnabled(), c.joinAsGmChoice);
        EXPECT_EQ(gmPassword->isEnabled(), c.gmPassword);
    }

    dlg.setMode(ConnectDialog::Server);
    dlg.setGameMasterPassword(ConnectDialog::Server, "served gm");
    // Setting the password of the mode not on show must leave the visible field alone, so "served
    // gm" is still displayed afterwards.
    dlg.setGameMasterPassword(ConnectDialog::Client, "joined gm");
    EXPECT_EQ(gmPassword->text(), "served gm");
    dlg.setMode(ConnectDialog::Client);
    EXPECT_EQ(gmPassword->text(), "joined gm");
    // Text typed into the one shared field belongs to the mode shown at that moment. After the
    // switch to server mode the field shows "served gm" again, while "typed gm" has replaced
    // "joined gm" for the client.
    gmPassword->setText("typed gm");
    dlg.setMode(ConnectDialog::Server);
    EXPECT_EQ(dlg.gameMasterPassword(ConnectDialog::Client), "typed gm");
    EXPECT_EQ(dlg.gameMasterPassword(ConnectDialog::Server), "served gm");
    EXPECT_EQ(gmPassword->text(), "served gm");
}

TEST_F(ModeDlgFixture, UsesAJapaneseGothicAtTheDesktopsSize) {
    EXPECT_EQ(dlg.font().pointSizeF(), QApplication::font().pointSizeF());
    EXPECT_EQ(ip->font(), dlg.font());
    const QStringList families = QFontDatabase::families();
    const bool anyJapanese = std::any_of(families.begin(), families.end(), [](const QString& f) {
        return QFontDatabase::writingSystems(f).contains(QFontDatabase::Japanese);
    });
    // Without an installed font that covers Japanese the dialog has nothing to choose, so the
    // family check is skipped; the size checks above have already run.
    if (!anyJapanese) {
        GTEST_SKIP() << "no font with Japanese glyphs installed";
    }
    // QFontInfo gives the family that is really used on this system, whereas QFont gives only the
    // one that was asked for.
    EXPECT_TRUE(QFontDatabase::writingSystems(QFontInfo(dlg.font()).family())
                    .contains(QFontDatabase::Japanese))
        << QFontInfo(dlg.font()).family().toStdString();
}

TEST_F(ModeDlgFixture, ControlsSitWhereDesigned) {
    EXPECT_EQ(dlg.findChild<QGroupBox*>("SelectMode")->geometry(), QRect(8, 8, 121, 97));
    EXPECT_EQ(ip->geometry(), QRect(208, 16, 89, 20));
    EXPECT_EQ(port->geometry(), QRect(208, 48, 89, 20));
    EXPECT_EQ(name->geometry(), QRect(208, 80, 89, 20));
    EXPECT_EQ(encoding->geometry(), QRect(208, 112, 89, 20));
    EXPECT_EQ(dlg.findChild<QComboBox*>("C_System")->geometry(), QRect(208, 140, 89, 20));
    EXPECT_EQ(password->geometry(), QRect(208, 168, 89, 20));
    EXPECT_EQ(gmPassword->geometry(), QRect(208, 196, 89, 20));
    EXPECT_EQ(joinAsGm->geometry(), QRect(8, 222, 289, 18));
    EXPECT_EQ(remember->geometry(), QRect(8, 244, 289, 18));
    EXPECT_EQ(reconnect->geometry(), QRect(8, 266, 150, 18));
    EXPECT_EQ(tls->geometry(), QRect(160, 266, 137, 18));
    EXPECT_EQ(dlg.findChild<QCheckBox*>("X_Web")->geometry(), QRect(8, 288, 196, 18));
    EXPECT_EQ(dlg.findChild<NumberEdit*>("E_WebPort")->geometry(), QRect(208, 286, 89, 20));
    EXPECT_EQ(dlg.findChild<QLabel*>("L_Notice")->geometry(), QRect(8, 310, 289, 16));
    EXPECT_EQ(connectButton->geometry(), QRect(72, 332, 75, 25));
    EXPECT_EQ(cancelButton->geometry(), QRect(160, 332, 75, 25));
    struct Label {
        const char* object;
        const char* caption;
        int top;
    };
    // Each caption ends at x = 204, four pixels left of the fields at 208, and its top lies four
    // pixels below the top of its field: "IP address" is at 20 beside a field at 16. The right
    // edge is checked instead of the left because the width follows the text.
    for (Label l : {Label{"L_IP", "IP address", 20}, Label{"L_Port", "Port No.", 52},
                    Label{"L_UsrN", "User Name", 84}, Label{"L_Enc", "Code page", 116},
                    Label{"L_System", "Game system", 144}, Label{"L_Pass", "Password", 172},
                    Label{"L_GMPass", "GM password", 200}}) {
        auto* label = dlg.findChild<QLabel*>(l.object);
        ASSERT_NE(label, nullptr) << l.object;
        EXPECT_EQ(label->text(), l.caption);
        EXPECT_EQ(label->x() + label->width(), 204) << l.object;
        EXPECT_EQ(label->y(), l.top) << l.object;
        EXPECT_EQ(label->size(), label->sizeHint()) << l.object;
    }
}

// A larger desktop font or a longer translation widens the form instead of cutting a caption,
// and nothing comes to lie over anything else.
TEST(ModeDlgFonts, EveryCaptionFitsAtALargeFontAndInJapanese) {
    // Each case makes one dialog under its own font size and language; a point size of 0 leaves
    // the desktop's font as it is.
    struct Case {
        const char* name;
        qreal points; // 0: the desktop's
        bool japanese;
    };
    const QFont desktop = QApplication::font();
    for (Case c : {Case{"20 pt", 20, false}, Case{"Japanese", 0, true},
                   Case{"Japanese at 20 pt", 20, true}}) {
        SCOPED_TRACE(c.name);
        QFont font = desktop;
        if (c.points > 0)
            font.setPointSizeF(c.points);
        // The font and the language are both set before the dialog is constructed, so its captions
        // and measurements start from them.
        QApplication::setFont(font);
        // The optional keeps the language object alive until the end of the iteration. Being
        // declared before the dialog, it is also destroyed after it.
        std::optional<InterfaceLanguage> language;
        if (c.japanese)
            language.emplace(QLocale(QLocale::Japanese, QLocale::Japan));
        QWidget mainWindow;
        CountingBeep beep;
        ConnectDialog dlg(&mainWindow, beep, U'.');
        dlg.findChild<QLineEdit*>("E_Port")->setText("70000");
        dlg.findChild<QPushButton*>("B_Cnct")->click(); // the warning's text too
        ASSERT_NE(dlg.warning(), "");
        dlg.show(); // a shown form follows its texts
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // Posted layout requests would otherwise wait for a later turn of the event loop;
        // delivering them now means that the geometry read below is the settled one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());

        QList<QWidget*> placed;
        // Only direct children are gathered, because geometry() is relative to the parent and can
        // be compared only between siblings. Hidden children and separate windows take up no room
        // in the form.
        for (QWidget* child : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && !child->isHidden())
                placed << child;
        for (QWidget* widget : dlg.findChildren<QWidget*>()) {
            const std::string name = widget->objectName().toStdString();
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << name;
                EXPECT_GE(label->height(), label->sizeHint().height()) << name;
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                // A push button needs room only for its caption, since its size hint also holds
                // padding that the style adds. Check boxes and radio buttons are held to the full
                // hint, which includes the indicator beside the text.
                const int text = button->fontMetrics().horizontalAdvance(button->text());
                const int least =
                    qobject_cast<QPushButton*>(button) ? text : button->sizeHint().width();
                EXPECT_GE(button->width(), least) << name << " " << button->text().toStdString();
                EXPECT_GE(button->height(), button->fontMetrics().height()) << name;
            }
            // Every widget must lie within its own parent, so a radio button is measured against
            // the group box and not against the dialog.
            const QWidget* holder = widget->parentWidget();
            EXPECT_TRUE(holder->rect().contains(widget->geometry())) << name;
        }
        for (QWidget* one : placed) {
            for (QWidget* other : placed) {
                EXPECT_TRUE(one == other || !one->geometry().intersects(other->geometry()))
                    << one->objectName().toStdString() << " over "
                    << other->objectName().toStdString();
            }
        }
    }
    // The application font is shared by the whole process, so it is put back for the tests that
    // follow.
    QApplication::setFont(desktop);
}

TEST_F(ModeDlgFixture, TabVisitsControlsInDesignOrder) {
    ASSERT_TRUE(showDialog());
    EXPECT_EQ(QApplication::focusWidget(), modes[0]);
    // Tab passes over disabled controls. In client mode without the game master choice these
    // include the game system, both passwords and the web page controls, so joinAsGm directly
    // follows encoding. The last entry shows the chain wrapping round to the group.
    const QWidget* expected[] = {ip,        port, name,          encoding,     joinAsGm, remember,
                                 reconnect, tls,  connectButton, cancelButton, modes[0]};
    for (const QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    // The group is one stop, entered at its selected button; the arrows move the selection.
    modes[0]->setFocus();
    QTest::keyClick(modes[0], Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), modes[1]);
    EXPECT_EQ(dlg.mode(), 1);
    ip->setFocus();
    QTest::keyClick(ip, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), modes[1]);
    cancelButton->setFocus();
    // The same wrap ended at modes[0] above; it now ends at modes[1], because the selection has
    // moved there.
    QTest::keyClick(cancelButton, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), modes[1]);
}

TEST_F(ModeDlgFixture, AddressFieldTakesNamesAndLiteralsAndDropsOtherCharacters) {
    ASSERT_TRUE(showDialog());
    ip->clear();
    // The space and the exclamation mark are refused, one beep each, and the other fifteen
    // characters stay.
    QTest::keyClicks(ip, "table.example-1 !");
    EXPECT_EQ(ip->text(), "table.example-1");
    EXPECT_EQ(beep.count, 2);
    QTest::keyClick(ip, Qt::Key_Backspace);
    EXPECT_EQ(ip->text(), "table.example-");
    // Enter and Escape count as refused characters in this field: each costs one beep, and neither
    // answers nor closes the dialog.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        beep.count = 0;
        QTest::keyClick(ip, key);
        EXPECT_EQ(beep.count, 1) << key;
    }
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.connectRequested());
}

TEST_F(ModeDlgFixture, AddressFieldTakesAHostNameOfAnyLengthAndGivesItTrimmed) {
    ip->clear();
    const QString longName = QString(200, QLatin1Char('a')) + QStringLiteral(".example.org");
    // setText() does not pass through the key filter, so the blanks do get into the field;
    // address() removes them and returns all 212 characters of the name.
    ip->setText(QStringLiteral("  ") + longName + QStringLiteral(" "));
    EXPECT_EQ(dlg.address(), longName);
}

// Select-all, copy, paste, cut and undo reach every field of the dialog, and never beep:
// typing after Ctrl+A replaces the text rather than appending to it ("471002000").
TEST_F(ModeDlgFixture, EditingShortcutsWorkInEveryFieldWithoutABeep) {
    ASSERT_TRUE(showDialog());
    struct Field {
        QLineEdit* field;
        const char* typed;
    };
    for (Field f : {Field{ip, "10.0.0.1"}, Field{port, "4710"}, Field{name, "Bob"}}) {
        SCOPED_TRACE(f.field->objectName().toStdString());
        beep.count = 0;
        f.field->setFocus();
        const QString before = f.field->text();
        QTest::keyClick(f.field, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(f.field->selectedText(), before);
        QTest::keyClick(f.field, Qt::Key_C, Qt::ControlModifier);
        // The whole text is still selected after the copy, so the first typed character replaces
        // it. For the port, "2000" becomes "4710" and not "20004710".
        QTest::keyClicks(f.field, f.typed);
        EXPECT_EQ(f.field->text(), f.typed);
        QTest::keyClick(f.field, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(f.field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f.field, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(f.field->text(), "");
        QTest::keyClick(f.field, Qt::Key_V, Qt::ControlModifier);
        // Only non-emptiness is checked, because the test does not fix how much text a single undo
        // brings back, and so not what was cut.
        EXPECT_FALSE(f.field->text().isEmpty());
        EXPECT_EQ(beep.count, 0);
    }
}

TEST_F(ModeDlgFixture, PortFieldCostsOneBeepPerRejectedCharacter) {
    ASSERT_TRUE(showDialog());
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    // Letters, space and Enter fail the numeric field's filter; signs, the separator and control
    // characters other than backspace fail the port's own. Editing shortcuts are not typing.
    for (Key k : {Key{Qt::Key_A, {}}, Key{Qt::Key_Space, {}}, Key{Qt::Key_Return, {}},
                  Key{Qt::Key_Plus, {}}, Key{Qt::Key_Minus, {}}, Key{Qt::Key_Period, {}},
                  Key{Qt::Key_Escape, {}}, Key{Qt::Key_B, Qt::ControlModifier}}) {
        // The count is cleared for each key, so a key that beeps twice cannot make up for one that
        // stays silent.
        beep.count = 0;
        QTest::keyClick(port, k.key, k.mods);
        EXPECT_EQ(beep.count, 1) << k.key;
        EXPECT_EQ(port->text(), "2000") << k.key;
    }
    EXPECT_TRUE(dlg.isVisible());
    // The cursor is put at the end with nothing selected, so Backspace takes just the last digit:
    // "2000" becomes "200", and typing 17 gives "20017".
    port->end(false);
    QTest::keyClick(port, Qt::Key_Backspace);
    QTest::keyClicks(port, "17");
    EXPECT_EQ(port->text(), "20017");
}

TEST_F(ModeDlgFixture, PortIsAWholeNumberFromZeroTo65535) {
    struct Case {
        const char* text;
        std::optional<std::uint16_t> port;
    };
    // setText() gets texts past the key filter, so port() has to judge them itself. A leading zero
    // is accepted and read as decimal. The large values catch wrapping: 65536 would become 0 in 16
    // bits, and 4294969296 is 2^32 + 2000, which would pass for 2000 in 32 bits.
    for (Case c : {Case{"", std::nullopt}, Case{"02000", 2000}, Case{"0", 0}, Case{"65535", 65535},
                   Case{"65536", std::nullopt}, Case{"471002000", std::nullopt},
                   Case{"4294969296", std::nullopt}, Case{"2000.9", std::nullopt},
                   Case{"x", std::nullopt}, Case{"-1", std::nullopt}}) {
        port->setText(c.text);
        EXPECT_EQ(dlg.port(), c.port) << c.text;
    }
}

TEST_F(ModeDlgFixture, ConnectWithAPortAbove65535ShowsANoticeAndKeepsTheDialogOpen) {
    ASSERT_TRUE(showDialog());
    port->setText("70000");
    connectButton->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.connectRequested());
    EXPECT_NE(dlg.warning(), "");
    EXPECT_EQ(beep.count, 1);
    // A refusal leaves the field ready for correction: it has the focus and its text is selected,
    // so typing "7000" replaces "70000" instead of being added to it.
    EXPECT_EQ(QApplication::focusWidget(), port);
    EXPECT_EQ(port->selectedText(), "70000");
    QTest::keyClicks(port, "7000");
    EXPECT_EQ(dlg.warning(), "") << "a new port clears the warning";
    connectButton->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.connectRequested());
    EXPECT_EQ(dlg.port(), 7000);
}

TEST_F(ModeDlgFixture, EnterInNameFieldHandsNameOverAndStaysOpen) {
    QSignalSpy handed(&dlg, &ConnectDialog::nameEntered);
    ASSERT_TRUE(showDialog());
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Alice");
    // Typing alone emits nothing; the name is handed over when Enter is pressed.
    EXPECT_EQ(handed.count(), 0);
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(handed.count(), 1);
    EXPECT_EQ(handed.at(0).at(0).toString(), "Alice");
    // Unlike in the address field, neither Enter nor Escape beeps here, and Escape does not close
    // the dialog either.
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(beep.count, 0);
    EXPECT_EQ(QApplication::focusWidget(), name);
}

TEST_F(ModeDlgFixture, CanselAfterEditingNameHandsItOverWithoutConnecting) {
    QSignalSpy handed(&dlg, &ConnectDialog::nameEntered);
    const bool requested = executeWith([&] {
        name->setFocus();
        name->setText("Bob");
        // No Enter is pressed after the edit. The simulated mouse click moves through press and
        // release as a user's would, and the name must arrive exactly once although the answer is
        // to cancel.
        QTest::mouseClick(cancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(requested);
    EXPECT_FALSE(dlg.isVisible());
    ASSERT_EQ(handed.count(), 1);
    EXPECT_EQ(handed.at(0).at(0).toString(), "Bob");
}

TEST_F(ModeDlgFixture, ReopeningKeepsSettingsAndFocus) {
    EXPECT_TRUE(executeWith([&] {
        EXPECT_EQ(QApplication::focusWidget(), modes[0]);
        QTest::mouseClick(modes[1], Qt::LeftButton);
        ip->setText("10.0.0.2");
        port->setText("3000");
        QTest::mouseClick(connectButton, Qt::LeftButton);
    }));
    EXPECT_EQ(dlg.mode(), 1);

    // The name is changed between the two showings, to prove that a setter's value appears at the
    // next one while the address and port entered before are kept.
    dlg.setUserName("Carol");
    // Focus returns to the button last clicked, so that Enter repeats the request.
    EXPECT_TRUE(executeWith([&] {
        EXPECT_EQ(QApplication::focusWidget(), connectButton);
        EXPECT_EQ(dlg.address(), "10.0.0.2");
        EXPECT_EQ(dlg.port(), 3000);
        EXPECT_EQ(dlg.userName(), "Carol");
        // Return has to press the focused button even though its autoDefault property is off.
        QTest::keyClick(connectButton, Qt::Key_Return);
    }));
    EXPECT_EQ(dlg.mode(), 1);
}

// Closing the window is not an answer of its own. The result is false while nothing has been
// answered, and it stays true once Connect has been pressed, so true from execute() may stem from
// an earlier showing.
TEST_F(ModeDlgFixture, CloseBoxLeavesTheLastAnswer) {
    EXPECT_FALSE(executeWith([&] { dlg.close(); }));
    EXPECT_TRUE(executeWith([&] { connectButton->click(); }));
    EXPECT_TRUE(executeWith([&] { dlg.close(); }));
}

TEST_F(ModeDlgFixture, FirstShowingCentresOverMainWindowLaterOnesStayPut) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    // The window must be exposed first, because the frame that the window system adds counts
    // towards the centring and may not be known earlier.
    const QRect main = mainWindow.frameGeometry();
    ASSERT_TRUE(showDialog());
    const QRect outer = dlg.frameGeometry();
    EXPECT_EQ(outer.x(), main.x() + (main.width() - outer.width()) / 2);
    EXPECT_EQ(outer.y(), main.y() + (main.height() - outer.height()) / 2);

    // The dialog is moved by hand and the main window is moved as well, so a dialog that was
    // centred again would not be found at (20, 30).
    dlg.move(20, 30);
    dlg.hide();
    mainWindow.move(600, 500);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.pos(), QPoint(20, 30));
}

TEST(ModeDlgPlacement, HalvesTruncateTowardZeroAndClampAtZero) {
    // Both windows are smaller than the dialog, which makes the differences negative. The first
    // lies far enough from the screen's corner to keep its result positive; the second is so near
    // that both coordinates are clamped.
    for (QRect geometry : {QRect(500, 400, 100, 60), QRect(10, 10, 100, 60)}) {
        QWidget mainWindow;
        mainWindow.setGeometry(geometry);
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        CountingBeep beep;
        ConnectDialog dlg(&mainWindow, beep, U'.');
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        const QRect main = mainWindow.frameGeometry();
        const QRect outer = dlg.frameGeometry();
        // Both differences are odd and negative here, so that floor and truncation differ.
        ASSERT_NE((main.width() - outer.width()) % 2, 0);
        // Leaving frames aside, the width gives 100 - 305 = -205, halved to -102 where rounding
        // down would give -103. From x = 500 the dialog starts at 398; from x = 10 the sum is -92
        // and becomes 0. For the height, 60 - 365 = -305 gives -152, hence 248 from y = 400 and 0
        // from y = 10.
        const int left = std::max(0, main.x() + (main.width() - outer.width()) / 2);
        const int top = std::max(0, main.y() + (main.height() - outer.height()) / 2);
        EXPECT_EQ(outer.topLeft(), QPoint(left, top)) << geometry.x();
    }
}

} // namespace
} // namespace tablelink
