#include "ui/windowed_app.h"

#include <QApplication>

#include "ui/windowed_station.h"

namespace tablelink {

int runWindowed(int argc, char** argv) {
    QApplication app(argc, argv);
    // Only the main window's closing ends the program, whatever else is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    WindowedStation station;
    QObject::connect(&station.mainWindow(), &MainWindow::closed, &app, &QApplication::quit);
    station.mainWindow().show();
    return QApplication::exec();
}

} // namespace tablelink
