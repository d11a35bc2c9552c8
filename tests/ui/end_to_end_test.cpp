// Windowed stations over loopback: two in one process, one serving and one joined; and the end of
// a serving program.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/wire/closed_message.h"
#include "doubles/fixed_clock.h"
#include "station_rig.h"
#include "ui/character_dock.h"
#include "ui/chat_log_view.h"
#include "ui/connection_passwords.h"
#include "ui/password_prompt.h"
#include "ui/windowed_station.h"

namespace tablelink {
namespace {

using uitest::CountingBeep;

// An unexpected message box would hold the test in its loop: it is closed and remembered.
class BoxWatch {
public:
    BoxWatch() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen << box->text();
                box->done(0);
            }
        });
        m_timer.start(20);
    }
    QStringList seen;

private:
    QTimer m_timer;
};

// A bounded wait that, unlike the QTRY macros, fails the GoogleTest test when it runs out.
template <typename F> bool eventually(F condition) {
    return QTest::qWaitFor(condition, 30000);
}

template <typename W> W* child(QWidget* parent, const char* name) {
    return parent->findChild<W*>(QString::fromLatin1(name));
}

QWidget* control(WindowedStation& s, const char* name) {
    return child<QWidget>(s.mainWindow().centralWidget(), name);
}

QString log(WindowedStation& s) {
    return static_cast<ChatLogView*>(control(s, "Memo1"))->toPlainText();
}

QAction* action(WindowedStation& s, const char* name) {
    return s.mainWindow().findChild<QAction*>(QString::fromLatin1(name),
                                              Qt::FindDirectChildrenOnly);
}

// Executes Connect and answers the dialog with the mode, address and port, and what `fill` sets.
void connectThroughDialog(WindowedStation& s, int mode, const QString& address, int port,
                          const std::function<void(ConnectDialog&)>& fill = {}) {
    QTimer answer;
    answer.setSingleShot(true);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        ConnectDialog& dialog = s.dialog();
        child<QGroupBox>(&dialog, "SelectMode")->findChildren<QRadioButton*>().at(mode)->click();
        child<QLineEdit>(&dialog, "E_IP")->setText(address);
        child<QLineEdit>(&dialog, "E_Port")->setText(QString::number(port));
        if (fill)
            fill(dialog);
        child<QPushButton>(&dialog, "B_Cnct")->click();
    });
    answer.start(0);
    action(s, "Connect")->trigger();
}

void pickGameMaster(WindowedStation& server, Qt::Key key) {
    QTest::keyClick(child<QComboBox>(server.mainWindow().centralWidget(), "C_GM"), key);
}

TEST(EndToEnd, ChatLinesAndTheGameMasterRoleTravelBetweenTwoWindows) {
    BoxWatch boxes;
    CountingBeep beep;
    auto host = std::make_unique<WindowedStation>(beep);
    auto guest = std::make_unique<WindowedStation>(beep);
    host->mainWindow().show();
    guest->mainWindow().show();
    FixedClock clock({2026, 12, 22, 21, 4, 7});
    host->station().state().setClock(clock);
    guest->station().state().setClock(clock);

    connectThroughDialog(*host, 1, QString(), 0);
    ASSERT_EQ(host->station().state().mode(), StationMode::Server);
    const int port = host->serverSocket().localPort();
    ASSERT_GT(port, 0);

    auto* guestName = static_cast<QLineEdit*>(control(*guest, "E_UsrN"));
    guestName->selectAll();
    QTest::keyClicks(guestName, "Bob");
    connectThroughDialog(*guest, 0, QStringLiteral("127.0.0.1"), port);
    const auto guestSelection = [&] {
        return child<QComboBox>(guest->mainWindow().centralWidget(), "C_GM")->currentIndex();
    };
    ASSERT_TRUE(eventually([&] { return guest->station().state().userList().size() == 2; }));
    ASSERT_TRUE(eventually([&] { return guestSelection() == 0; }));
    guest->mainWindow().runUpdatePass();
    EXPECT_EQ(child<QLabel>(&guest->mainWindow(), "Panel0")->text(), "Client Mode");
    auto* entry = static_cast<QLineEdit*>(control(*guest, "Edit1"));
    QTest::keyClicks(entry, "hello");
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(entry->text(), "");
    const QString started =
        QStringLiteral("[21:04] サーバーを開始しました (ポート %1)\n").arg(port);
    ASSERT_TRUE(eventually([&] {
        return log(*guest) == QStringLiteral("[21:04] サーバーに接続しました\n[21:04] Bob : hello");
    })) << log(*guest).toStdString()
        << boxes.seen.join('|').toStdString();
    EXPECT_EQ(log(*host),
              started + QStringLiteral("[21:04] Bob が参加しました\n[21:04] Bob : hello"));
    clock.set({2026, 12, 22, 21, 5, 0});

    pickGameMaster(*host, Qt::Key_Down);
    EXPECT_FALSE(action(*host, "PlayMode")->isEnabled());
    ASSERT_TRUE(eventually([&] { return action(*guest, "PlayMode")->isEnabled(); }))
        << boxes.seen.join("|").toStdString();
    ASSERT_TRUE(eventually([&] { return guestSelection() == 1; }));
    guest->mainWindow().runUpdatePass();
    EXPECT_EQ(child<QLabel>(&guest->mainWindow(), "Panel1")->text(), "GameMaster Mode");

    pickGameMaster(*host, Qt::Key_Up);
    EXPECT_TRUE(action(*host, "PlayMode")->isEnabled());
    ASSERT_TRUE(eventually([&] { return !action(*guest, "PlayMode")->isEnabled(); }));
    ASSERT_TRUE(eventually([&] { return guestSelection() == 0; }));

    // The game master changes and a lost server as notices, in either window.
    const QString changes = QStringLiteral("[21:05] Bob がゲームマスターになりました\n"
                                           "[21:05] User 1 がゲームマスターになりました");
    ASSERT_TRUE(eventually([&] { return log(*host).endsWith(changes); }))
        << log(*host).toStdString();
    ASSERT_TRUE(eventually([&] { return log(*guest).endsWith(changes); }))
        << log(*guest).toStdString();
    host.reset();
    // The dialog's default is to try again by itself. The try a second later adds its own lines,
    // so the notices are looked for, not taken as the last ones.
    ASSERT_TRUE(eventually([&] {
        return log(*guest).contains(QStringLiteral("\n[21:05] サーバーとの接続が切れました\n"
                                                   "[21:05] 1 秒後に再接続します (1 回目)"));
    })) << log(*guest).toStdString();

    EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join('|').toStdString();
    EXPECT_EQ(beep.count, 0);
    guest.reset();
}

// A character pasted at the serving window speaks through its palette; the joined window draws
// the character as the speaker and a raw station reads the line as it stands.
TEST(EndToEnd, ALineSpokenAsACharacterReachesAWindowAndAnUnmodifiedStation) {
    BoxWatch boxes;
    CountingBeep beep;
    auto host = std::make_unique<WindowedStation>(beep);
    auto guest = std::make_unique<WindowedStation>(beep);
    connectThroughDialog(*host, 1, QString(), 0);
    const int port = host->serverSocket().localPort();
    ASSERT_GT(port, 0);
    guest->station().setOwnUserName("Bob");
    connectThroughDialog(*guest, 0, QStringLiteral("127.0.0.1"), port);
    QTcpSocket raw;
    raw.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    ASSERT_TRUE(raw.waitForConnected(10000));
    raw.write(encodeClosedMessage("AddUser", "Raw").c_str());
    ASSERT_TRUE(eventually([&] { return guest->station().state().userList().size() == 3; }));

    CharacterDock& dock = host->mainWindow().characterDock();
    ASSERT_TRUE(dock.importText(
        QStringLiteral(
            R"({"kind":"character","data":{"name":"執事","commands":"1D6 {X}\n//X=紅茶"}})"),
        {}));
    emit dock.lineSent(QStringLiteral("1D6 {X}"));

    const QString line = QStringLiteral("執事 (User 1) : 1D6 紅茶");
    ASSERT_TRUE(eventually([&] { return log(*guest).contains(line); }))
        << log(*guest).toStdString();
    EXPECT_TRUE(log(*guest).contains(QStringLiteral("DiceBot : 執事 (User 1) (1D6) ＞ ")));
    QByteArray received;
    ASSERT_TRUE(eventually([&] {
        received += raw.readAll();
        return received.contains(encodeClosedMessage("Message", line.toStdString()).c_str());
    }));
    auto* list = child<QListWidget>(guest->mainWindow().centralWidget(), "M_UsrL");
    ASSERT_TRUE(eventually([&] {
        return list->count() == 3 && list->item(0)->text() == QStringLiteral("★ User 1 — 執事");
    })) << list->item(0)->text().toStdString();
    EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join('|').toStdString();
    guest.reset();
    host.reset();
}

// The prompt open over `s`, once it has opened with a reason containing `says`.
PasswordPrompt* promptSaying(WindowedStation& s, const QString& says) {
    PasswordPrompt* prompt = nullptr;
    eventually([&] {
        prompt = s.mainWindow().passwords().prompt();
        return prompt != nullptr && prompt->isVisible() && prompt->reason().contains(says);
    });
    return prompt != nullptr && prompt->reason().contains(says) ? prompt : nullptr;
}

void answerPrompt(PasswordPrompt& prompt, const QString& password) {
    child<QLineEdit>(&prompt, "E_Pass")->setText(password); // QTest types ASCII only
    child<QPushButton>(&prompt, "B_Answer")->click();
}

// The served table's password comes from the dialog; the joining window learns it is needed from
// its server, asks, is refused a wrong one, and joins with the right one. A wrong game master's
// password leaves it a player until the prompt's answer proves the right one.
TEST(EndToEnd, AWindowJoinsAPasswordTableAfterAnsweringThePromptAndProvesTheGameMaster) {
    BoxWatch boxes;
    auto host = std::make_unique<WindowedStation>();
    auto guest = std::make_unique<WindowedStation>();
    connectThroughDialog(*host, 1, QString(), 0, [](ConnectDialog& dialog) {
        dialog.setTablePassword(QStringLiteral("ひらけごま"));
        dialog.setGameMasterPassword(ConnectDialog::Server, QStringLiteral("crown"));
    });
    ASSERT_EQ(host->station().state().mode(), StationMode::Server);
    const int port = host->serverSocket().localPort();
    guest->station().setOwnUserName("Bob");
    connectThroughDialog(*guest, 0, QStringLiteral("127.0.0.1"), port, [](ConnectDialog& dialog) {
        dialog.setJoinAsGameMaster(true);
        dialog.setGameMasterPassword(ConnectDialog::Client, QStringLiteral("paper crown"));
    });

    PasswordPrompt* prompt = promptSaying(*guest, QStringLiteral("protected"));
    ASSERT_NE(prompt, nullptr) << log(*guest).toStdString();
    EXPECT_EQ(host->station().state().userList().size(), 1u) << "nobody joined unproven";
    answerPrompt(*prompt, QStringLiteral("wrong"));
    prompt = promptSaying(*guest, QStringLiteral("refused"));
    ASSERT_NE(prompt, nullptr) << log(*guest).toStdString();
    answerPrompt(*prompt, QStringLiteral("ひらけごま"));

    ASSERT_TRUE(eventually([&] { return guest->station().state().userList().size() == 2; }))
        << log(*guest).toStdString();
    // In as a player; the game master's password is asked again on the same connection.
    prompt = promptSaying(*guest, QStringLiteral("game master"));
    ASSERT_NE(prompt, nullptr) << log(*guest).toStdString();
    EXPECT_FALSE(guest->station().state().gmRights());
    answerPrompt(*prompt, QStringLiteral("crown"));
    ASSERT_TRUE(eventually([&] { return guest->station().state().gmRights(); }))
        << log(*guest).toStdString();
    EXPECT_EQ(guest->mainWindow().passwords().prompt(), nullptr);
    for (WindowedStation* s : {host.get(), guest.get()}) {
        EXPECT_FALSE(log(*s).contains(QStringLiteral("ひらけごま")));
        EXPECT_FALSE(log(*s).contains(QStringLiteral("crown")));
        EXPECT_FALSE(s->mainWindow().windowTitle().contains(QStringLiteral("crown")));
    }
    EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join('|').toStdString();
    guest.reset();
    host.reset();
}

// A folder under a regular file cannot be made, whoever runs the test.
TEST(EndToEnd, ALogFolderThatCannotBeMadeShowsInTheLogAndTheStatusBar) {
    BoxWatch boxes;
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WindowedStation host;
    host.tableLog().setFolder(blocker.fileName().toStdString() + "/logs");
    host.mainWindow().show();
    host.station().openServer(0);
    ASSERT_EQ(host.station().state().mode(), StationMode::Server);
    ASSERT_TRUE(
        eventually([&] { return log(host).contains(QStringLiteral("サーバーを開始しました")); }));
    EXPECT_TRUE(log(host).contains(QStringLiteral("ログのフォルダーを作成できません: ")));
    auto* status = child<QLabel>(&host.mainWindow(), "LogFileProblem");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(status->toolTip().startsWith(QStringLiteral("ログのフォルダーを作成できません: ")));
    EXPECT_TRUE(boxes.seen.isEmpty());
}

// Closing the program drops each client's connection without a message of goodbye.
TEST(EndToEnd, ClosingTheServingWindowOnlyClosesTheConnections) {
    BoxWatch boxes;
    auto host = std::make_unique<WindowedStation>();
    host->mainWindow().show();
    host->station().openServer(0);
    ASSERT_EQ(host->station().state().mode(), StationMode::Server);

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, host->serverSocket().localPort());
    ASSERT_TRUE(peer.waitForConnected(10000));
    peer.write(encodeClosedMessage(command::AddUser, "Peer").c_str());
    ASSERT_TRUE(eventually([&] { return host->station().state().userList().size() == 2; }));
    // The list and the game master index, sent with a pause between them.
    ASSERT_TRUE(eventually([&] { return peer.peek(4096).contains("GMUser"); }));
    peer.readAll();

    bool closed = false;
    QObject::connect(&host->mainWindow(), &MainWindow::closed, [&] { closed = true; });
    // The window asks first, with a participant connected; the answer is yes.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    host->mainWindow().close();
    EXPECT_TRUE(closed);
    host.reset();
    ASSERT_TRUE(eventually([&] { return peer.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(peer.readAll(), QByteArray());
    EXPECT_TRUE(boxes.seen.isEmpty());
}

} // namespace
} // namespace tablelink
