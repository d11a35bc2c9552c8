/*
 * Wires one station to its windows, its web page and its log. The main window's signals carry the
 * user's choices to the sockets and the web table, while alerts and log failures come back to that
 * window. The connect dialog's choice of TLS arrives through chooseTls, which sets up the socket
 * for the role chosen.
 */
#include "ui/windowed_station.h"

#include "qtnet/known_servers.h"
#include "qtnet/termination_signals.h"
#include "qtnet/tls_identity.h"
#include "ui/connection_passwords.h"

#include <QStandardPaths>
#include <QTimer>

namespace tablelink {

// The log's settle runs from the event loop, not inside the call that asks for it. With the main
// window as context, a pending call is dropped if that window is destroyed first.
WindowedStation::WindowedStation(Beep& beep)
    : m_qt(beep), m_main(std::make_unique<MainWindow>(m_qt.station())),
      m_dialog(new ConnectDialog(m_main.get(), beep)),
      m_screen(std::make_unique<GameMasterScreen>(m_qt.station())),
      m_log(m_qt.station(), m_clock,
            [this] { QTimer::singleShot(0, m_main.get(), [this] { m_log.settle(); }); }) {
    // The alerts exist before the main window, so they get their parent only now.
    m_qt.alerts().setParentWindow(m_main.get());
    m_qt.alerts().setPasswordAsker(
        [this](const PasswordRequest& request) { m_main->passwords().ask(request); });
    m_main->attachWindows(*m_dialog, *m_screen);
    QObject::connect(m_main.get(), &MainWindow::wireEncodingChosen, m_main.get(),
                     [this](WireCharset encoding) {
                         m_qt.serverSocket().setWireEncoding(encoding);
                         m_qt.clientSocket().setWireEncoding(encoding);
                     });
    QObject::connect(m_main.get(), &MainWindow::webPageChosen, &m_web,
                     [this](std::optional<std::uint16_t> port) { m_web.setPort(port); });
    QObject::connect(&m_web, &WebTable::listening, m_main.get(), &MainWindow::showWebPage);
    m_main->setTlsChooser([this](bool serve, bool tls) { return chooseTls(serve, tls); });
    m_log.setOnFileFailure([this](const std::string& text) { m_main->showLogFileFailure(text); });
}

void WindowedStation::closeOn(TerminationSignals& termination) {
    QObject::connect(&termination, &TerminationSignals::received, m_main.get(),
                     &MainWindow::closeWithoutAsking);
}

// The station leaves first; `then` is handed to the web table, not called here.
void WindowedStation::endTable(std::function<void()> then) {
    m_qt.station().leave();
    m_web.afterSeatsEnded(std::move(then));
}

// A server that cannot make or read its certificate does not open in the clear instead.
bool WindowedStation::chooseTls(bool serve, bool tls) {
    // Without TLS the setting is cleared explicitly, so that one from an earlier connection does
    // not linger.
    if (!serve) {
        m_qt.clientSocket().setTls(tls ? std::optional(KnownServers(defaultKnownServersPath()))
                                       : std::nullopt);
        return true;
    }
    if (!tls) {
        m_qt.serverSocket().setTls(std::nullopt);
        return true;
    }
    // If loading or making the identity throws, setTls is not reached.
    return runReported(m_qt.alerts(), [&] {
        m_qt.serverSocket().setTls(serverTlsConfiguration(loadOrMakeTlsIdentity(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))));
    });
}

} // namespace tablelink
