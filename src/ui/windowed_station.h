#pragma once
// One windowed station: its sockets, its station logic and its three windows, created in the
// order of start-up and torn down in reverse, so that closing sockets raises no station event.

#include <memory>

#include "core/station.h"
#include "qtnet/qt_client_socket.h"
#include "qtnet/qt_server_socket.h"
#include "qtnet/thread_pause.h"
#include "ui/beep.h"
#include "ui/connect_dialog.h"
#include "ui/game_master_screen.h"
#include "ui/main_window.h"
#include "ui/window_notices.h"

namespace tablelink {

class WindowedStation {
public:
    // `pause` replaces the pause that blocks the thread, for stations that share one thread: a
    // blocking pause would keep the others from reading between the server's two messages.
    explicit WindowedStation(Beep& beep = systemBeep(), Pause* pause = nullptr);
    ~WindowedStation() = default;
    WindowedStation(const WindowedStation&) = delete;
    WindowedStation& operator=(const WindowedStation&) = delete;

    Station& station() { return m_station; }
    QtServerSocket& serverSocket() { return m_server; }
    QtClientSocket& clientSocket() { return m_client; }
    MainWindow& mainWindow() { return *m_main; }
    ConnectDialog& dialog() { return *m_dialog; }
    GameMasterScreen& masterScreen() { return *m_screen; }

private:
    // Members go in reverse: the windows, then the station, which lets go of the sockets' events,
    // then the sockets, which close without telling anyone.
    QtServerSocket m_server;
    QtClientSocket m_client;
    ThreadPause m_threadPause;
    WindowNotices m_notices;
    Station m_station;
    std::unique_ptr<MainWindow> m_main;
    ConnectDialog* m_dialog; // a child of the main window
    std::unique_ptr<GameMasterScreen> m_screen;
};

} // namespace tablelink
