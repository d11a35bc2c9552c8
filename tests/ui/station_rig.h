#pragma once
// A station with the real windows over the test doubles: the server side accepts connections and
// delivers bytes on command, the client side connects on command, and both record what the
// station writes.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "core/station.h"
#include "doubles/counting_beep.h"
#include "doubles/fake_client_socket.h"
#include "doubles/fake_connection.h"
#include "doubles/fake_server_socket.h"
#include "doubles/manual_timer.h"
#include "doubles/recording_alerts.h"
#include "qtnet/text_encoding.h"
#include "ui/chat_log_view.h"
#include "ui/connect_dialog.h"
#include "ui/game_master_screen.h"
#include "ui/main_window.h"
#include "ui/participant_list_view.h"

namespace tablelink::uitest {

using fakes::CountingBeep;
using fakes::FakeClientSocket;
using fakes::FakeConnection;
using fakes::FakeServerSocket;
using fakes::RecordingAlerts;

// Lets the event loop run once until it would wait, which is when the update pass runs.
inline void runUntilIdle() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

struct StationRig {
    fakes::ManualTimer timer;
    FakeServerSocket server;
    FakeClientSocket client;
    RecordingAlerts alerts;
    CountingBeep beep;
    Station station{server, client, timer, alerts};
    std::unique_ptr<MainWindow> main = std::make_unique<MainWindow>(station);
    ConnectDialog* dialog = new ConnectDialog(main.get(), beep);
    std::unique_ptr<GameMasterScreen> screen = std::make_unique<GameMasterScreen>(station);

    // The log shows no times here; the tests of the times set them.
    StationRig() {
        server.setIdleTimer(&timer);
        client.setIdleTimer(&timer);
        main->attachWindows(*dialog, *screen);
        main->setTimeStampStyle(TimeStampStyle::None);
        // As a windowed station hands the chosen code page to its sockets.
        QObject::connect(main.get(), &MainWindow::wireEncodingChosen, [this](WireCharset c) {
            server.setWire(c, carriesText);
            client.setWire(c, carriesText);
        });
    }
    ~StationRig() {
        screen.reset();
        main.reset();
    }

    // The dialog, a child of the main window, has fields of the same names: controls are looked
    // up in the client area only.
    template <typename W = QWidget> W* control(const char* name) const {
        return main->centralWidget()->findChild<W*>(QString::fromLatin1(name));
    }
    QAction* action(const char* name) const {
        return main->findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }
    QWidget* toolButton(const char* name) const {
        return main->findChild<QWidget*>(QStringLiteral("ToolBar1"))
            ->findChild<QWidget*>(QString::fromLatin1(name));
    }
    QString panel(int i) const {
        return main->findChild<QLabel*>(QStringLiteral("Panel%1").arg(i))->text();
    }
    // The participant views as the user sees them once the event loop has run: they are rebuilt
    // once per pass.
    QComboBox* gmSelector() const {
        runUntilIdle();
        return control<QComboBox>("C_GM");
    }
    ParticipantListView* participantList() const {
        runUntilIdle();
        return control<ParticipantListView>("M_UsrL");
    }
    // The participant list's names, one a line.
    QString participants() const { return participantList()->names().join(QLatin1Char('\n')); }
    // Memo1 as the user sees it once the event loop has run.
    QString chatLog() const {
        runUntilIdle();
        return control<ChatLogView>("Memo1")->toPlainText();
    }

    void serve() { station.openServer(2000); }
    void join() {
        station.openClient("127.0.0.1", 2000);
        client.raiseConnect();
    }
};

// The format drawn at `position` of line `line` of `view`: the lines are plain text, the colours
// are formats of their layouts. Where ranges overlap (a character's player name inside its
// speaker) the last one that covers the position wins.
inline QTextCharFormat formatAt(const ChatLogView& view, int line, int position) {
    QTextCharFormat found;
    for (const QTextLayout::FormatRange& range : view.lineFormats(line)) {
        if (position >= range.start && position < range.start + range.length)
            found = range.format;
    }
    return found;
}

} // namespace tablelink::uitest
