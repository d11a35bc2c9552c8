#pragma once
// One browser player at the serving station: its WebSocket, and a station in client mode that is
// the player's participant. That station joins over a pipe (pipe_client_socket.h), so the server
// sees a connection like any other and applies to it every rule a TCP connection meets; what
// the station receives and shows its user is turned into the page's JSON (browser_events.h), and
// what the page asks for is done by the station as its own user's operations.
//
// The page sends JSON objects too, each with "t":
//   {"t":"join","name":"Alice"}   first, once         {"t":"rename","name":"…"}
//   {"t":"say","text":"2D6","tab":1}                  {"t":"character","text":"<clipboard>"}
//   {"t":"speakAs","on":false}                        {"t":"leave"}

#include "core/base/user_alerts.h"
#include "core/character/character_book.h"
#include "core/server/rate_limiter.h"
#include "core/state/station_state.h"
#include "core/station.h"
#include "qtnet/qt_timer.h"
#include "web/idle_server_socket.h"
#include "web/pipe_client_socket.h"

#include <QJsonObject>
#include <QObject>

#include <functional>

class QWebSocket;

namespace tablelink {

class QtServerSocket;

class BrowserSeat final : public QObject, private StationObserver, private UserAlerts {
    Q_OBJECT
public:
    // What one page may ask for: a burst, then so many a second. Above the table's own limits on
    // chat lines, rolls and renames, which a page meets first as a TCP connection does; this one
    // bounds what the other requests cost.
    static constexpr RateLimit RequestRate{50, 100};
    // What the page has not taken yet, beyond which it is cut off as a reader that stopped.
    static constexpr qint64 MaxUnsentBytes = 16 * 1024 * 1024;

    // Takes over `socket`, which the endpoint has accepted.
    BrowserSeat(QWebSocket* socket, QtServerSocket& server, std::function<int(SeatId)> rowOfSeat,
                QObject* parent = nullptr);
    ~BrowserSeat() override;

    bool joined() const { return m_joined; }
    // Either side's end ends both: the participant leaves the table, the page hears of it and
    // the socket closes. Told once.
    void leave();

signals:
    // The socket has closed and the participant left; the endpoint deletes the seat later.
    void ended();

private:
    void received(const QString& message);
    void handle(const QJsonObject& request);
    void join(const QString& name);
    void rename(const QString& name);
    void say(const QString& typed, int tab);
    void importCharacter(const QString& text);
    void send(const QByteArray& event);

    // The participant's station.
    void modeChanged(StationMode mode) override;
    void userListChanged(const UserList&) override { sendUsers(); }
    void gmIndexChanged(int) override { sendUsers(); }
    void ownUserNameChanged(const std::string&) override { sendUsers(); }
    void chatLineAppended(const LogLine& line) override;
    void tabsChanged(const TableTabs& tabs) override;
    void sendUsers();

    // Its alerts: a failure is told to the page.
    void beep() override {}
    void showErrorReport(const std::string& text) override;
    void showConnectFailure(const OpeningTrouble& trouble) override;

    QWebSocket* m_socket;
    QtServerSocket& m_server;
    std::function<int(SeatId)> m_rowOfSeat;
    IdleServerSocket m_idleServer;
    PipeClientSocket m_pipe;
    QtTimer m_timer;
    Station m_station;
    CharacterBook m_characters;
    RateLimiter m_requests{RequestRate};
    qint64 m_unsent = 0;
    bool m_joined = false;
    bool m_ended = false;
};

} // namespace tablelink
