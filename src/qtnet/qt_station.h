#pragma once
// One station over the Qt socket layer: its two sockets, its timer, its notices and its logic,
// created in that order and torn down in reverse, so that the sockets close without raising a
// station event. The windowed and the headless front ends and the loopback tests each
// make one, with the notices of their own kind.

#include "core/station.h"
#include "qtnet/qt_client_socket.h"
#include "qtnet/qt_server_socket.h"
#include "qtnet/qt_timer.h"

#include <utility>

namespace tablelink {

template <typename Notices> class QtStation {
public:
    // The arguments make the notices.
    template <typename... NoticeArguments>
    explicit QtStation(NoticeArguments&&... noticeArguments)
        : m_notices(std::forward<NoticeArguments>(noticeArguments)...),
          m_station(m_server, m_client, m_timer, m_notices) {}
    QtStation(const QtStation&) = delete;
    QtStation& operator=(const QtStation&) = delete;

    Station& station() { return m_station; }
    StationState& state() { return m_station.state(); }
    QtServerSocket& serverSocket() { return m_server; }
    QtClientSocket& clientSocket() { return m_client; }
    Notices& notices() { return m_notices; }
    Timer& timer() { return m_timer; }

private:
    QtServerSocket m_server;
    QtClientSocket m_client;
    QtTimer m_timer;
    Notices m_notices;
    Station m_station;
};

} // namespace tablelink
