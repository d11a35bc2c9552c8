#pragma once
// One station over the Qt socket layer: its two sockets, its timer, its alerts and its logic,
// created in that order and torn down in reverse, so that the sockets close without raising a
// station event. The windowed and the headless front ends and the loopback tests each
// make one, with the alerts of their own kind.

#include "core/station.h"
#include "qtnet/libcrypto_hmac.h"
#include "qtnet/libcrypto_sha256.h"
#include "qtnet/qt_client_socket.h"
#include "qtnet/qt_server_socket.h"
#include "qtnet/qt_timer.h"

#include <utility>

namespace tablelink {

template <typename Alerts> class QtStation {
public:
    // The arguments make the alerts.
    template <typename... AlertArguments>
    explicit QtStation(AlertArguments&&... alertArguments)
        : m_alerts(std::forward<AlertArguments>(alertArguments)...),
          m_station(m_server, m_client, m_timer, m_alerts) {
        m_station.setProofHmac(m_hmac);
        m_station.setSha256(libcryptoSha256());
    }
    QtStation(const QtStation&) = delete;
    QtStation& operator=(const QtStation&) = delete;

    Station& station() { return m_station; }
    StationState& state() { return m_station.state(); }
    QtServerSocket& serverSocket() { return m_server; }
    QtClientSocket& clientSocket() { return m_client; }
    Alerts& alerts() { return m_alerts; }
    Timer& timer() { return m_timer; }

private:
    QtServerSocket m_server;
    QtClientSocket m_client;
    QtTimer m_timer;
    LibcryptoHmac m_hmac;
    Alerts m_alerts;
    Station m_station;
};

} // namespace tablelink
