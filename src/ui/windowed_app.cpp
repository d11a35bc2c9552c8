#include "ui/windowed_app.h"

#include <QApplication>

#include "qtnet/log_folder.h"
#include "ui/settings_store.h"
#include "ui/windowed_station.h"

namespace tablelink {

namespace {

TimeStampStyle timeStampStyleOf(LogTimes times) {
    switch (times) {
    case LogTimes::Off:
        return TimeStampStyle::None;
    case LogTimes::Seconds:
        return TimeStampStyle::Seconds;
    case LogTimes::Minutes:
        break;
    }
    return TimeStampStyle::Minutes;
}

} // namespace

int runWindowed(int argc, char** argv) {
    QApplication app(argc, argv);
    nameApplication();
    // Only the main window's closing ends the program, whatever else is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    WindowedStation station;
    const StationSettings settings = SettingsStore().load();
    station.mainWindow().setTimeStampStyle(timeStampStyleOf(settings.logTimes));
    if (settings.logFile)
        station.tableLog().setFolder(defaultLogFolder());
    QObject::connect(&station.mainWindow(), &MainWindow::closed, &app, &QApplication::quit);
    station.mainWindow().show();
    return QApplication::exec();
}

} // namespace tablelink
