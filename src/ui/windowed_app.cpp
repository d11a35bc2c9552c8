#include "ui/windowed_app.h"

#include <QApplication>
#include <QIcon>
#include <QStandardPaths>

#include <optional>
#include <string>

#include "qtnet/interface_language.h"
#include "qtnet/log_folder.h"
#include "qtnet/termination_signals.h"
#include "ui/log_menu.h"
#include "ui/settings_store.h"
#include "ui/windowed_station.h"

namespace tablelink {

namespace {

std::optional<std::string> logFolderFor(bool logFile) {
    return logFile ? std::optional(defaultLogFolder()) : std::nullopt;
}

// The desktop's menus show the icon installed under the icon theme; a program run from its build
// folder, or on a desktop that has none, shows the copy built into it.
QIcon programIcon() {
    QIcon bundled;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        bundled.addFile(QStringLiteral(":/tablelink/icons/tablelink-%1.png").arg(size));
    return QIcon::fromTheme(QStringLiteral("tablelink"), bundled);
}

} // namespace

int runWindowed(int argc, char** argv) {
    QApplication app(argc, argv);
    nameApplication();
    const InterfaceLanguage language; // before the first window, whose texts it gives
    // Ties the windows to tablelink.desktop: its name and icon in the task bar of Wayland desktops.
    QGuiApplication::setDesktopFileName(QStringLiteral("tablelink"));
    QApplication::setWindowIcon(programIcon());
    // Only the main window's closing ends the program, whatever else is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    SettingsStore store; // before the station, whose window keeps its settings there
    WindowedStation station;
    station.mainWindow().useSettings(store);
    station.mainWindow().useDataFolder(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const StationSettings settings = store.load();
    station.mainWindow().setTimeStampStyle(settings.logTimes);
    station.tableLog().setFolder(logFolderFor(settings.logFile));
    LogMenu& logMenu = station.mainWindow().logMenu();
    logMenu.showLogFile(settings.logFile);
    QObject::connect(&logMenu, &LogMenu::timeStampStyleChosen, [&store](TimeStampStyle style) {
        store.change([&](StationSettings& s) { s.logTimes = style; });
    });
    QObject::connect(&logMenu, &LogMenu::logFileChosen, [&station, &store](bool on) {
        station.tableLog().setFolder(logFolderFor(on));
        store.change([&](StationSettings& s) { s.logFile = on; });
    });
    QObject::connect(&logMenu, &LogMenu::mentionSoundChosen, [&station, &store](bool on) {
        station.mainWindow().setMentionSound(on);
        store.change([&](StationSettings& s) { s.mentionSound = on; });
    });
    QObject::connect(&station.mainWindow(), &MainWindow::closed, &app,
                     [&station] { station.endTable([] { QApplication::quit(); }); });
    station.mainWindow().show();
    // SIGTERM or SIGINT (a session's end, systemd, Ctrl+C in the terminal) closes the window in
    // order: the log's footer written, the window's geometry kept. The handler only writes into
    // a pipe; the event loop does the rest.
    TerminationSignals termination;
    station.closeOn(termination);
    return QApplication::exec();
}

} // namespace tablelink
