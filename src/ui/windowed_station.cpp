#include "ui/windowed_station.h"

namespace tablelink {

WindowedStation::WindowedStation(Beep& beep, Pause* pause)
    : m_notices(beep),
      m_station(m_server, m_client, pause != nullptr ? *pause : m_threadPause, m_notices),
      m_main(std::make_unique<MainWindow>(m_station)),
      m_dialog(new ConnectDialog(m_main.get(), beep)),
      m_screen(std::make_unique<GameMasterScreen>(m_station)) {
    m_notices.setParentWindow(m_main.get());
    m_main->attachWindows(*m_dialog, *m_screen);
}

} // namespace tablelink
