#include "ui/windowed_station.h"

#include <QTimer>

namespace tablelink {

WindowedStation::WindowedStation(Beep& beep)
    : m_qt(beep), m_main(std::make_unique<MainWindow>(m_qt.station())),
      m_dialog(new ConnectDialog(m_main.get(), beep)),
      m_screen(std::make_unique<GameMasterScreen>(m_qt.station())),
      m_log(m_qt.station(), m_clock,
            [this] { QTimer::singleShot(0, m_main.get(), [this] { m_log.settle(); }); }) {
    m_qt.alerts().setParentWindow(m_main.get());
    m_main->attachWindows(*m_dialog, *m_screen);
    QObject::connect(m_main.get(), &MainWindow::wireEncodingChosen, m_main.get(),
                     [this](WireCharset encoding) {
                         m_qt.serverSocket().setWireEncoding(encoding);
                         m_qt.clientSocket().setWireEncoding(encoding);
                     });
    QObject::connect(m_main.get(), &MainWindow::webPageChosen, &m_web,
                     [this](std::optional<std::uint16_t> port) { m_web.setPort(port); });
    QObject::connect(&m_web, &WebTable::listening, m_main.get(), &MainWindow::showWebPage);
    m_log.setOnFileFailure([this](const std::string& text) { m_main->showLogFileFailure(text); });
}

} // namespace tablelink
