#include "ui/game_master_screen.h"

#include <QCloseEvent>

#include "core/station.h"
#include "ui/window_look.h"

namespace tablelink {

GameMasterScreen::GameMasterScreen(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window), m_station(station) {
    setObjectName(QStringLiteral("MasterScreen"));
    setWindowTitle(QStringLiteral("MasterScreen"));
    applyWindowLook(*this);
    setAutoFillBackground(true);
    // Only the main window's closing ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void GameMasterScreen::closeEvent(QCloseEvent* event) {
    m_station.gmScreenClosed();
    event->accept(); // closing hides; the window lives until the program ends
}

} // namespace tablelink
