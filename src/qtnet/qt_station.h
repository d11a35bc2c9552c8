#pragma once
// One station over the Qt socket layer: its two sockets, its pause, its timer, its notices and
// its logic, created in that order and torn down in reverse, so that the sockets close without
// raising a station event. The windowed and the headless front ends and the loopback tests each
// make one, with the notices of their own kind.

#include "core/station.h"
#include "qtnet/qt_client_socket.h"
#include "qtnet/qt_server_socket.h"
#include "qtnet/qt_timer.h"
#include "qtnet/thread_pause.h"

#include <utility>

namespace tablelink {

template <typename Notices> class QtStation {
public:
    // `sharedPause` replaces the pause that blocks the thread, for stations that share one
    // thread: a blocking pause would keep the others from reading between the server's two
    // messages. The remaining arguments make the notices.
    template <typename... NoticeArguments>
    explicit QtStation(Pause* sharedPause = nullptr, NoticeArguments&&... noticeArguments)
        : m_notices(std::forward<NoticeArguments>(noticeArguments)...),
          m_station(m_server, m_client, sharedPause != nullptr ? *sharedPause : m_threadPause,
                    m_timer, m_notices) {}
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
    ThreadPause m_threadPause;
    QtTimer m_timer;
    Notices m_notices;
    Station m_station;
};

} // namespace tablelink
