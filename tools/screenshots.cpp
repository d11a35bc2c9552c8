// Brings real windowed stations into each mode and writes what their user sees as PNG files:
// the main window with no mode, serving and joined, the connection settings dialog, the game
// master screen, the box of a failed connection attempt and the prompt for a table's password.
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "ui/password_prompt.h"
#include "ui/windowed_station.h"

namespace {

using tablelink::WindowedStation;

QString g_folder;
int g_failures = 0;
bool g_boxPhotographed = false;

void save(QWidget& widget, const char* name) {
    const QString path = QDir(g_folder).filePath(QString::fromLatin1(name) + ".png");
    if (widget.grab().save(path)) {
        std::printf("%s\n", qPrintable(path));
    } else {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
}

// Runs the event loop for `ms` milliseconds, update passes included.
void settle(int ms = 150) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The stations share this thread: waiting runs the event loop, so that each reads in between.
bool waitFor(const std::function<bool()>& condition, const char* what) {
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "screenshots: gave up waiting for %s\n", what);
            ++g_failures;
            return false;
        }
        settle(20);
    }
    return true;
}

template <typename W> W* control(WindowedStation& s, const char* name) {
    return s.mainWindow().centralWidget()->findChild<W*>(QString::fromLatin1(name));
}

void typeLine(WindowedStation& s, const QString& text) {
    auto* entry = control<QLineEdit>(s, "Edit1");
    entry->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(entry, &press);
}

bool logHas(WindowedStation& s, const char* text) {
    for (const std::string& line : s.station().state().chatLog()) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

void triggerAction(WindowedStation& s, const char* name) {
    s.mainWindow()
        .findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly)
        ->trigger();
}

// Connect through the dialog in server mode on a port the system chooses; the dialog is
// photographed while it is open.
void serveThroughDialog(WindowedStation& host) {
    QTimer::singleShot(300, &host.dialog(), [&host] {
        tablelink::ConnectDialog& dialog = host.dialog();
        save(dialog, "dialog");
        dialog.findChild<QGroupBox*>(QStringLiteral("SelectMode"))
            ->findChildren<QRadioButton*>()
            .at(1)
            ->click();
        dialog.findChild<QLineEdit*>(QStringLiteral("E_Port"))->setText(QStringLiteral("0"));
        dialog.findChild<QPushButton*>(QStringLiteral("B_Cnct"))->click();
    });
    triggerAction(host, "Connect");
}

// Photographs the next message box from inside its own loop, then closes it.
void photographNextBox(const char* name) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, name] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        timer->stop();
        timer->deleteLater();
        QTimer::singleShot(300, box, [box, name] {
            save(*box, name);
            g_boxPhotographed = true;
            box->done(0);
        });
    });
    timer->start(20);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(g_folder);

    WindowedStation host;
    host.mainWindow().show();
    settle(300);
    save(host.mainWindow(), "main-none");

    serveThroughDialog(host);
    if (!waitFor([&] { return host.serverSocket().isActive(); }, "the server"))
        return 1;
    const int port = host.serverSocket().localPort();
    typeLine(host, QStringLiteral("ようこそ、今夜のセッションへ"));
    settle();
    save(host.mainWindow(), "main-server");

    WindowedStation guest;
    guest.station().setOwnUserName("Player 2");
    guest.mainWindow().move(guest.mainWindow().pos() + QPoint(40, 40));
    guest.mainWindow().show();
    guest.station().openClient("127.0.0.1", port);
    waitFor([&] { return guest.station().state().gmIndex() == 0; }, "the joined client");
    typeLine(guest, QStringLiteral("よろしく！"));
    waitFor([&] { return guest.station().state().chatLog().size() == 1; }, "the relayed line");

    // The server's user opens the game master screen, then hands the role to the client, which
    // opens its own; the server's button stays pressed while it is disabled.
    triggerAction(host, "PlayMode");
    waitFor([&] { return host.masterScreen().isVisible(); }, "the server's game master screen");
    auto* selector = control<QComboBox>(host, "C_GM");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(selector, &down);
    waitFor([&] { return guest.station().state().gmRights(); }, "the game master role");
    triggerAction(guest, "PlayMode");
    waitFor([&] { return guest.masterScreen().isVisible(); }, "the game master screen");
    waitFor([&] { return !host.masterScreen().isVisible(); }, "the server's screen to hide");
    // Dice: a roll that everyone sees, and a secret one that the game master's screen lists.
    typeLine(host, QStringLiteral("2D6>=7 命中判定"));
    waitFor([&] { return logHas(guest, "(2D6>=7)"); }, "the roll");
    typeLine(guest, QStringLiteral("S1D100<=50"));
    waitFor([&] { return logHas(guest, "#1]"); }, "the secret roll");
    waitFor([&] { return logHas(host, "#1)"); }, "the secret roll's notice");
    settle(300);
    save(guest.mainWindow(), "main-client");
    save(host.mainWindow(), "main-server-two");
    save(guest.masterScreen(), "master-screen");

    // A failed attempt: nothing listens on port 1 of the loopback address.
    WindowedStation lone;
    lone.mainWindow().show();
    photographNextBox("connect-failure");
    lone.station().openClient("127.0.0.1", 1);
    waitFor([] { return g_boxPhotographed; }, "the failure box");

    // The prompt of a table with a password, as a joining window shows it.
    tablelink::PasswordPrompt prompt(
        &lone.mainWindow(), {tablelink::PasswordKind::Table, tablelink::PasswordTrouble::Missing},
        QStringLiteral("192.168.1.20:2000"), false);
    prompt.show();
    settle(300);
    save(prompt, "password-prompt");
    return g_failures == 0 ? 0 : 1;
}
