#include "ui/windowed_station.h"

namespace tablelink {

WindowedStation::WindowedStation(Beep& beep, Pause* pause)
    : m_qt(pause, beep), m_main(std::make_unique<MainWindow>(m_qt.station())),
      m_dialog(new ConnectDialog(m_main.get(), beep)),
      m_screen(std::make_unique<GameMasterScreen>(m_qt.station())) {
    m_qt.notices().setParentWindow(m_main.get());
    m_main->attachWindows(*m_dialog, *m_screen);
}

} // namespace tablelink
