// The Connect action through the real connection settings dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

#include <QSplitter>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "station_rig.h"
#include "ui/remembered_passwords.h"
#include "ui/settings_store.h"

namespace tablelink {
namespace {

using uitest::StationRig;

// Fills in the dialog once it is open, from inside its modal loop, and leaves it by `button`.
class DialogAnswer {
public:
    // Construct this just before triggering Connect. The zero timer fires in the next event loop
    // that runs, which is the dialog's own, while trigger() is still blocked. The object must
    // outlive that call, since the handler writes to its members.
    DialogAnswer(StationRig& rig, std::function<void(ConnectDialog&)> fill, const char* button) {
        m_timer.setSingleShot(true);
        // The fill function and the button name are captured by copy because the constructor's
        // parameters are gone when the timer fires; the rig is captured by reference and has to
        // outlive this object.
        QObject::connect(&m_timer, &QTimer::timeout, [&rig, fill, button, this] {
            opened = rig.dialog->isVisible();
            // The name is read before the fill function runs, so it is what the dialog opened with
            // and not what the test typed.
            nameShown = rig.dialog->userName();
            fill(*rig.dialog);
            // The click answers the dialog and so ends the modal loop that trigger() is waiting
            // in.
            rig.dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
        m_timer.start(0);
    }
    // This stays false if the handler never ran, so a test that expects it to be true also proves
    // that the dialog came up.
    bool opened = false;
    QString nameShown;

private:
    QTimer m_timer; // stops with the test, should the dialog never open
};

// findChild also matches derived classes, which is why the port, a NumberEdit, can be fetched as a
// QLineEdit. The result is null when neither name nor type fits.
template <typename W> W* field(ConnectDialog& dialog, const char* name) {
    return dialog.findChild<W*>(QString::fromLatin1(name));
}

void chooseServer(ConnectDialog& dialog) {
    // The second radio button is the one for server mode.
    field<QGroupBox>(dialog, "SelectMode")->findChildren<QRadioButton*>().at(1)->click();
}

TEST(ConnectExecute, CanselOpensNothingAndKeepsTheNameHandedOver) {
    StationRig rig;
    rig.main->show();
    // The station's name is set before the dialog opens, and the dialog has to show it.
    rig.station.setOwnUserName("Alice");
    DialogAnswer answer(
        rig,
        [](ConnectDialog& dialog) {
            auto* name = field<QLineEdit>(dialog, "E_UsrN");
            name->selectAll();
            QTest::keyClicks(name, "Bob");
            QTest::keyClick(name, Qt::Key_Return);
        },
        "B_Cnsl");
    rig.action("Connect")->trigger();
    EXPECT_TRUE(answer.opened);
    EXPECT_EQ(answer.nameShown, "Alice");
    // Enter had already handed the name over, so cancelling does not take it back: both the main
    // window's field and the station keep "Bob", while neither connection was opened.
    EXPECT_EQ(rig.control<QLineEdit>("E_UsrN")->text(), "Bob");
    EXPECT_EQ(rig.station.state().ownUserName(), "Bob");
    EXPECT_EQ(rig.server.opens(), 0);
    EXPECT_EQ(rig.client.opens(), 0);
    EXPECT_EQ(rig.station.state().mode(), StationMode::None);
}

TEST(ConnectExecute, ServerModeListensOnThePortAndIgnoresTheAddress) {
    StationRig rig;
    rig.main->show();
    DialogAnswer answer(
        rig,
        [](ConnectDialog& dialog) {
            chooseServer(dialog);
            // An empty address must not hold up a server, which needs only the port.
            field<QLineEdit>(dialog, "E_IP")->setText("");
            field<QLineEdit>(dialog, "E_Port")->setText("2345");
        },
        "B_Cnct");
    // This test goes through the toolbar button where the others trigger the action, so both ways
    // to the dialog are covered.
    QTest::mouseClick(rig.toolButton("ToolButton1"), Qt::LeftButton);
    EXPECT_TRUE(answer.opened);
    EXPECT_EQ(rig.server.opens(), 1);
    EXPECT_EQ(rig.server.lastPort(), 2345);
    EXPECT_EQ(rig.client.opens(), 0);
    EXPECT_EQ(rig.station.state().mode(), StationMode::Server);
    EXPECT_TRUE(rig.alerts.errors.empty());
}

TEST(ConnectExecute, ClientModeStartsAnAttemptWithTheAddressAsTyped) {
    StationRig rig;
    rig.main->show();
    // Nothing is filled in, so the attempt must use the dialog's own defaults.
    DialogAnswer defaults(
        rig, [](ConnectDialog&) {}, "B_Cnct");
    rig.action("Connect")->trigger();
    EXPECT_EQ(rig.client.opens(), 1);
    EXPECT_EQ(rig.client.lastAddress(), "127.0.0.1");
    EXPECT_EQ(rig.client.lastPort(), 2000);
    // The status panel is refreshed by the update pass, which is run by hand here so that the
    // check does not depend on timing.
    rig.main->runUpdatePass();
    EXPECT_EQ(rig.panel(0), "Disconnect") << "an attempt is no mode yet";

    DialogAnswer typed(
        rig,
        [](ConnectDialog& dialog) {
            field<QLineEdit>(dialog, "E_IP")->setText("10.0.0.5");
            // The leading zero is dropped when the port is read, so 2001 is what reaches the
            // connection. The earlier attempt is still unanswered, and a new one may start all the
            // same.
            field<QLineEdit>(dialog, "E_Port")->setText("02001");
        },
        "B_Cnct");
    rig.action("Connect")->trigger();
    EXPECT_EQ(rig.client.opens(), 2);
    EXPECT_EQ(rig.client.lastAddress(), "10.0.0.5");
    EXPECT_EQ(rig.client.lastPort(), 2001);
    EXPECT_EQ(rig.server.opens(), 0);
}

TEST(ConnectExecute, AFailedOpeningIsReportedAndLeavesTheStationDisconnected) {
    StationRig rig;
    rig.main->show();
    rig.server.failOpenWith("bind failed");
    DialogAnswer answer(rig, chooseServer, "B_Cnct");
    rig.action("Connect")->trigger();
    EXPECT_EQ(rig.alerts.errors, (std::vector<std::string>{"bind failed."}));
    rig.main->runUpdatePass();
    EXPECT_EQ(rig.panel(0), "Disconnect");
    // After the failure the dialog is closed and Connect is available again, so the user can
    // simply try once more.
    EXPECT_TRUE(rig.action("Connect")->isEnabled());
    EXPECT_FALSE(rig.dialog->isVisible());
}

TEST(ConnectExecute, ShiftJisGoesToTheConnectionsAndTheEntryRefusesWhatItCannotSend) {
    StationRig rig;
    std::vector<WireCharset> chosen;
    // The signal is recorded from the start, so the comparison below also proves that it was
    // emitted exactly once.
    QObject::connect(rig.main.get(), &MainWindow::wireEncodingChosen,
                     [&](WireCharset encoding) { chosen.push_back(encoding); });
    rig.main->show();
    DialogAnswer answer(
        rig, [](ConnectDialog& dialog) { dialog.setEncoding(WireCharset::ShiftJis); }, "B_Cnct");
    rig.action("Connect")->trigger();
    ASSERT_EQ(chosen, std::vector<WireCharset>{WireCharset::ShiftJis});
    rig.client.raiseConnect();
    // Joining may write messages of its own, so the count is taken afterwards and the checks below
    // are relative to it.
    const std::size_t joined = rig.client.writes().size();

    auto* entry = rig.control<QLineEdit>("Edit1");
    // The five hiragana exist in Shift_JIS but U+1F600 does not. One such character holds back the
    // whole line; the part that could be encoded is not sent by itself.
    entry->setText(QStringLiteral("\u3053\u3093\u306B\u3061\u306F \U0001F600"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(rig.client.writes().size(), joined) << "nothing sent";
    EXPECT_FALSE(entry->text().isEmpty()) << "the text stays to be mended";
    ASSERT_FALSE(rig.station.state().chatLines().empty());
    EXPECT_EQ(rig.station.state().chatLines().back().kind, LogLineKind::Notice);

    // The same text without the last character goes out as a single write, and only then is the
    // entry cleared.
    entry->setText(QStringLiteral("\u3053\u3093\u306B\u3061\u306F"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(rig.client.writes().size(), joined + 1);
    EXPECT_TRUE(entry->text().isEmpty());
}

// A second start shows what the last successful opening chose, in a window of the size it was left
// with the participant list as wide as it was.
TEST(RememberedSettings, TheLastOpeningAndTheWindowsGeometryComeBackAtTheNextStart) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("tablelink.ini"));
    {
        SettingsStore store(file);
        StationRig rig;
        rig.main->useSettings(store);
        rig.main->show();
        rig.main->resize(900, 700);
        // The user drags the line between the log and the participant list.
        auto* splitter = rig.main->findChild<QSplitter*>(QStringLiteral("LogSplitter"));
        ASSERT_NE(splitter, nullptr);
        splitter->setSizes({500, 300});
        DialogAnswer answer(
            rig,
            [](ConnectDialog& dialog) {
                chooseServer(dialog);
                dialog.setPort(2345);
                dialog.setUserName(QStringLiteral("Carol"));
                dialog.setEncoding(WireCharset::ShiftJis);
                dialog.setReconnect(false);
            },
            "B_Cnct");
        rig.action("Connect")->trigger();
        ASSERT_EQ(rig.station.state().mode(), StationMode::Server);
        // Leaving ends the served session, so that a second opening can be tried from the same
        // window.
        rig.station.leave();

        // An opening that fails is not remembered.
        rig.server.failOpenWith("bind failed");
        // The failing attempt differs from the successful one only in its port, so finding 2345
        // later shows that 2400 was not stored.
        DialogAnswer failing(
            rig, [](ConnectDialog& dialog) { dialog.setPort(2400); }, "B_Cnct");
        rig.action("Connect")->trigger();
        rig.main->close();
    }
    // The first store and its window are gone by now, so whatever this one loads must have come
    // from the file.
    SettingsStore store(file);
    const StationSettings kept = store.load();
    EXPECT_EQ(kept.mode, ConnectMode::Server);
    EXPECT_EQ(kept.port, 2345);
    EXPECT_EQ(kept.userName, "Carol");
    EXPECT_EQ(kept.encoding, WireCharset::ShiftJis);
    EXPECT_FALSE(kept.reconnect);

    StationRig again;
    // The settings are applied before the window is shown, so it appears in its remembered size at
    // once.
    again.main->useSettings(store);
    again.main->show();
    EXPECT_EQ(again.main->size(), QSize(900, 700));
    EXPECT_EQ(again.control<QWidget>("M_UsrL")->width(), 300) << "the list as wide as it was left";
    EXPECT_EQ(again.dialog->mode(), ConnectDialog::Server);
    EXPECT_EQ(again.dialog->port(), 2345);
    EXPECT_EQ(again.dialog->userName(), "Carol");
    EXPECT_EQ(again.dialog->encoding(), WireCharset::ShiftJis);
    EXPECT_FALSE(again.dialog->reconnect());
    EXPECT_EQ(again.control<QLineEdit>("E_UsrN")->text(), "Carol");
}

// Passwords are kept only when the box is ticked, and then in a file of their own that only the
// user may read, never in the settings beside everything else; unticking removes the file.
TEST(RememberedSettings, PasswordsAreKeptApartOnlyWhenTickedAndComeBackAtTheNextStart) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("tablelink.ini"));
    // The test asks the code under test for the path, so it does not depend on how the file is
    // named.
    const QString passwords = RememberedPasswords::pathBeside(file);
    SettingsStore store(file);
    const auto connectWith = [](StationRig& rig, std::function<void(ConnectDialog&)> fill) {
        // The answer lives on the stack of this lambda, which is sound because trigger() returns
        // only after the dialog has been answered.
        DialogAnswer answer(rig, std::move(fill), "B_Cnct");
        rig.action("Connect")->trigger();
    };
    {
        StationRig rig;
        rig.main->useSettings(store);
        rig.main->show();
        connectWith(rig, [](ConnectDialog& dialog) {
            chooseServer(dialog);
            field<QLineEdit>(dialog, "E_Pass")->setText(QStringLiteral("table secret"));
            field<QLineEdit>(dialog, "E_GMPass")->setText(QStringLiteral("gm secret"));
        });
        ASSERT_EQ(rig.station.state().mode(), StationMode::Server);
        EXPECT_FALSE(QFile::exists(passwords)) << "not ticked";
        rig.station.leave();

        // Only the box is ticked this time; the passwords are still in the dialog from the opening
        // before, and those are the ones to be kept.
        connectWith(rig, [](ConnectDialog& dialog) {
            field<QCheckBox>(dialog, "X_Remember")->setChecked(true);
        });
        ASSERT_EQ(rig.station.state().mode(), StationMode::Server);
        rig.station.leave();
        // And as a client that joins as the game master, that server's own.
        connectWith(rig, [](ConnectDialog& dialog) {
            field<QGroupBox>(dialog, "SelectMode")->findChildren<QRadioButton*>().at(0)->click();
            dialog.setAddress(QStringLiteral("gm.example"));
            field<QCheckBox>(dialog, "X_GM")->setChecked(true);
            field<QLineEdit>(dialog, "E_GMPass")->setText(QStringLiteral("joined gm secret"));
        });
        // For a client, Connect only starts an attempt. The simulated connection completes it, and
        // the station then enters client mode.
        rig.client.raiseConnect();
        ASSERT_EQ(rig.station.state().mode(), StationMode::Client);
        rig.main->close();
    }
    // The struct keyword is needed because the type and the function share the name stat.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(passwords).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: 0600 is reading and writing
    // for the owner and nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // All three passwords contain the word "secret", so one search through the settings file
    // covers them.
    EXPECT_FALSE(ini.readAll().contains("secret"));
    ASSERT_TRUE(store.load().joinAsGameMaster);

    StationRig again;
    again.main->useSettings(store);
    EXPECT_TRUE(again.dialog->rememberPasswords());
    EXPECT_TRUE(again.dialog->joinAsGameMaster());
    // The table password was entered in server mode and must survive the later client opening, and
    // each mode gets its own game master's password back.
    EXPECT_EQ(again.dialog->tablePassword(), "table secret");
    EXPECT_EQ(again.dialog->gameMasterPassword(ConnectDialog::Server), "gm secret");
    EXPECT_EQ(again.dialog->gameMasterPassword(ConnectDialog::Client), "joined gm secret");
    again.main->show();
    connectWith(again, [](ConnectDialog& dialog) {
        field<QCheckBox>(dialog, "X_Remember")->setChecked(false);
    });
    // No mode is chosen in this dialog: the remembered one is the client's, so the connection has
    // to be completed before the file is expected to be gone.
    again.client.raiseConnect();
    EXPECT_EQ(again.station.state().mode(), StationMode::Client);
    EXPECT_FALSE(QFile::exists(passwords));
}

} // namespace
} // namespace tablelink
