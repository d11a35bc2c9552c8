// The prompt for a password the server wants: it opens on the station's request without holding
// up the window, says why, and its answer goes back to the station, kept only when ticked.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "station_rig.h"
#include "ui/connection_passwords.h"
#include "ui/password_prompt.h"
#include "ui/remembered_passwords.h"
#include "ui/settings_store.h"

namespace tablelink {
namespace {

using namespace std::chrono_literals;
using uitest::StationRig;

// Finds a control of the prompt by type and object name. The result is null when either does not
// match, and the callers use it at once.
template <typename W> W* part(QWidget* prompt, const char* name) {
    return prompt->findChild<W*>(QString::fromLatin1(name));
}

// Order matters: the store and the password file take their paths from dir, and rig comes last so
// that the window using the store is destroyed before it.
struct PromptRig : ::testing::Test {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("tablelink.conf"))};
    QString passwordFile = RememberedPasswords::pathBeside(store.fileName());
    StationRig rig;

    PromptRig() {
        rig.main->useSettings(store);
        rig.main->show();
        // Gives the station a server to ask about. This is the first open the client counts, so a
        // join after an answer makes two.
        rig.station.openClient("Table.example", 2345);
    }

    // Answering or cancelling leaves prompt() null, so the pointer returned here is not to be kept
    // beyond that.
    PasswordPrompt* ask(PasswordRequest request) {
        rig.main->passwords().ask(request);
        return rig.main->passwords().prompt();
    }
    // Types `password` into the open prompt, sets its tick box and presses `button`.
    void answer(const char* password, bool remember, const char* button = "B_Answer") {
        // A failed assertion here leaves only this helper; the calling test goes on.
        PasswordPrompt* prompt = rig.main->passwords().prompt();
        ASSERT_NE(prompt, nullptr);
        QTest::keyClicks(part<QLineEdit>(prompt, "E_Pass"), QString::fromUtf8(password));
        part<QCheckBox>(prompt, "X_Remember")->setChecked(remember);
        // A click on a disabled button does nothing, so the request has to be one that can be
        // answered.
        part<QPushButton>(prompt, button)->click();
    }
};

TEST_F(PromptRig, SaysWhyWithoutHoldingUpTheWindowAndWaitsOutTheServersPause) {
    struct Case {
        PasswordRequest request;
        const char* says;
        bool answerable;
    };
    // Only the request with too many tries carries a pause. The one not taken has none, yet its
    // button is disabled too, as another password would not help there.
    for (const Case& c :
         {Case{{PasswordKind::Table, PasswordTrouble::Missing}, "Table.example:2345", true},
          Case{{PasswordKind::Table, PasswordTrouble::Wrong}, "refused", true},
          Case{{PasswordKind::Table, PasswordTrouble::TooManyTries, 30s}, "30 second", false},
          Case{{PasswordKind::GameMaster, PasswordTrouble::Wrong}, "game master", true},
          Case{{PasswordKind::GameMaster, PasswordTrouble::NotTaken}, "player", false}}) {
        PasswordPrompt* prompt = ask(c.request);
        ASSERT_NE(prompt, nullptr);
        SCOPED_TRACE(prompt->reason().toStdString());
        EXPECT_TRUE(prompt->isVisible());
        EXPECT_FALSE(prompt->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(prompt->reason().contains(QString::fromUtf8(c.says)));
        EXPECT_EQ(part<QPushButton>(prompt, "B_Answer")->isEnabled(), c.answerable);
        EXPECT_EQ(part<QLineEdit>(prompt, "E_Pass")->echoMode(), QLineEdit::Password);
    }
    // The server counts a try made before its pause is over: the button waits with it.
    PasswordPrompt* prompt = ask({PasswordKind::Table, PasswordTrouble::TooManyTries, 1s});
    auto* join = part<QPushButton>(prompt, "B_Answer");
    EXPECT_FALSE(join->isEnabled());
    // The wait runs the event loop, which lets the one second pause run out; ten seconds is only
    // the limit for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return join->isEnabled(); }, 10000));
}

TEST_F(PromptRig, ATablePasswordJoinsTheSameServerAgainAndIsKeptForItOnlyWhenTicked) {
    ask({PasswordKind::Table, PasswordTrouble::Missing});
    answer("sesame", true);
    EXPECT_EQ(rig.main->passwords().prompt(), nullptr);
    EXPECT_EQ(rig.client.opens(), 2);
    EXPECT_EQ(rig.client.lastAddress(), "Table.example");
    EXPECT_EQ(rig.client.lastPort(), 2345);
    // Read by a new object, so the password must have reached the file. The host was opened as
    // "Table.example" and is found in lower case.
    EXPECT_EQ(RememberedPasswords(passwordFile).joined(QStringLiteral("table.example"), 2345).table,
              "sesame");
    EXPECT_TRUE(rig.dialog->rememberPasswords()) << "the dialog shows that something is kept";
    // The settings lie in the same folder but must not hold the password themselves.
    EXPECT_FALSE(QFile(store.fileName()).readAll().contains("sesame"));

    // Refused and answered again without the tick: the refused one is not kept either.
    PasswordPrompt* prompt = ask({PasswordKind::Table, PasswordTrouble::Wrong});
    // The tick starts set because a password is already kept for this server, though the password
    // itself is not shown.
    EXPECT_TRUE(part<QCheckBox>(prompt, "X_Remember")->isChecked());
    EXPECT_EQ(part<QLineEdit>(prompt, "E_Pass")->text(), "") << "never filled in";
    answer("open sesame", false);
    EXPECT_EQ(rig.client.opens(), 3);
    // Leaving the tick out removes the kept "sesame" as well, and with nothing left to keep the
    // whole file goes.
    EXPECT_FALSE(QFile::exists(passwordFile));

    ask({PasswordKind::Table, PasswordTrouble::Wrong});
    answer("", false, "B_Cnsl");
    EXPECT_EQ(rig.main->passwords().prompt(), nullptr);
    EXPECT_EQ(rig.client.opens(), 3) << "cancel joins nothing";
}

} // namespace
} // namespace tablelink
