#pragma once
// One windowed station: the station over the Qt socket layer and its three windows, created in
// the order of start-up and torn down in reverse.

#include <functional>
#include <memory>

#include "core/table_log.h"
#include "qtnet/qt_station.h"
#include "ui/beep.h"
#include "ui/connect_dialog.h"
#include "ui/game_master_screen.h"
#include "ui/main_window.h"
#include "ui/window_alerts.h"
#include "web/web_table.h"

namespace tablelink {

class TerminationSignals;

class WindowedStation {
public:
    explicit WindowedStation(Beep& beep = systemBeep());
    ~WindowedStation() = default;
    WindowedStation(const WindowedStation&) = delete;
    WindowedStation& operator=(const WindowedStation&) = delete;

    Station& station() { return m_qt.station(); }
    QtServerSocket& serverSocket() { return m_qt.serverSocket(); }
    QtClientSocket& clientSocket() { return m_qt.clientSocket(); }
    MainWindow& mainWindow() { return *m_main; }
    ConnectDialog& dialog() { return *m_dialog; }
    GameMasterScreen& masterScreen() { return *m_screen; }
    // The notices and the log file; no file until its folder is set.
    TableLog& tableLog() { return m_log; }
    WebTable& webTable() { return m_web; }
    // SIGTERM or SIGINT closes the main window in order, without the question before ending a
    // table; the log's footer follows when the station ends.
    void closeOn(TerminationSignals& termination);
    // Ends the table in order, as Disconnect does (every participant reads its end line, a
    // browser player's page too), then calls `then`: the window's Quit before the program ends.
    void endTable(std::function<void()> then);

private:
    bool chooseTls(bool serve, bool tls);

    // Members go in reverse: the windows first, then the station.
    QtStation<WindowAlerts> m_qt;
    // The page to browsers while serving, when the dialog asked for it.
    WebTable m_web{m_qt.station(), m_qt.serverSocket(), m_qt.alerts()};
    std::unique_ptr<MainWindow> m_main;
    ConnectDialog* m_dialog; // a child of the main window
    std::unique_ptr<GameMasterScreen> m_screen;
    SystemClock m_clock;
    // After the windows, so that they hear of a change before its notice.
    TableLog m_log;
};

} // namespace tablelink
