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
//   {"t":"join","name":"Alice","seat":"TOKEN","seen":41}   back after a drop (below)
//   {"t":"answer","table":"HEX","gm":"HEX"}             the proofs of the challenge it was told
//   {"t":"again"}                                       a new challenge, now that it has a password
//
// At a table with a password the page proves it knows it as a tablelink station does, with an
// HMAC of the server's nonce: the seat tells the page what to sign ("challenge") and passes its
// answer on, so that the password never crosses the page's socket, which may be plain HTTP. The
// server waits 10 s for the answer; a page whose user takes longer is told the challenge expired
// and asks for another when it has the password, and the seat connects again for it.
//
// A page's socket that drops (a reload, a phone asleep, another network) does not end the
// participant: the seat stays at the table for KeptFor, its station receiving every line as
// before, and the page that comes back with the seat's token (told with "seat" events, a new one
// at every return) gets the seat again: its name, and every line after the last one it holds
// ("seen", the "n" of that line; 0 for a page that holds none), those said while it was away
// under the divider 切断中の発言. The station's own log bounds what a seat away holds. A token is
// taken only from the address the seat first came from, and a page that returns takes the
// seat from a socket that still has it (the other page is told it was taken over).

#include "core/base/user_alerts.h"
#include "core/character/character_book.h"
#include "core/server/rate_limiter.h"
#include "core/server/resume_seats.h"
#include "core/state/station_state.h"
#include "core/station.h"
#include "qtnet/qt_timer.h"
#include "web/idle_server_socket.h"
#include "web/pipe_client_socket.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>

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
    // How long a participant whose page has gone stays at the table, as a tablelink station's
    // seat is kept.
    static constexpr std::chrono::milliseconds KeptFor = ResumeSeats::KeptFor;

    // The seat a page that asks to come back with `token` from `address` returns to: it takes
    // the page's socket; none, and the page joins as a newcomer.
    using FindKeptSeat =
        std::function<BrowserSeat*(const std::string& token, const std::string& address)>;

    // Takes over `socket`, which the endpoint has accepted.
    BrowserSeat(QWebSocket* socket, QtServerSocket& server, std::function<int(SeatId)> rowOfSeat,
                FindKeptSeat findKeptSeat, std::chrono::milliseconds keptFor = KeptFor,
                QObject* parent = nullptr);
    ~BrowserSeat() override;

    bool joined() const { return m_joined; }
    // The table has taken the participant: its name asked for and, at a table with a password,
    // the password proven.
    bool seated() const { return m_seated; }
    // No page holds the participant now.
    bool away() const { return m_socket == nullptr; }
    // The seat takes a page that comes back with this token, from this address (addressKey).
    bool takesReturn(const std::string& token, const std::string& address) const;
    // Either side's end ends both: the participant leaves the table, the page hears of it and
    // the socket closes. Told once.
    void leave();
    // The table has ended (the serving station stopped): the page is told so even when its
    // seat has not heard the table's end line yet.
    void tableGone();

signals:
    // The socket has closed and the participant left; the endpoint deletes the seat later.
    void ended();

private:
    void attach(QWebSocket* socket);
    QWebSocket* releaseSocket();
    void socketGone();
    // The page `socket` comes back, holding the lines up to number `seen`.
    void comeBack(QWebSocket* socket, qint64 seen);
    void sendSeat();
    void sendLines(qint64 seen);
    void received(const QString& message);
    void handle(const QJsonObject& request);
    void join(const QString& name);
    void joinOrComeBack(const QJsonObject& request);
    void rename(const QString& name);
    void say(const QString& typed, int tab);
    void importCharacter(const QString& text);
    void answerChallenge(const QJsonObject& request);
    void challengeAgain();
    void sendChallenge();
    void send(const QByteArray& event);

    // The participant's station.
    void modeChanged(StationMode mode) override;
    void userListChanged(const UserList&) override;
    void gmIndexChanged(int) override { sendUsers(); }
    void ownUserNameChanged(const std::string&) override { sendUsers(); }
    void chatLineAppended(const LogLine& line) override;
    void tabsChanged(const TableTabs& tabs) override;
    void sendUsers();

    // Its alerts: a failure is told to the page.
    void beep() override {}
    void showErrorReport(const std::string& text) override;
    void showConnectFailure(const OpeningTrouble& trouble) override;
    void askForPassword(const PasswordRequest& request) override;

    QWebSocket* m_socket = nullptr;
    QtServerSocket& m_server;
    std::function<int(SeatId)> m_rowOfSeat;
    FindKeptSeat m_findKeptSeat;
    std::string m_addressKey;
    std::string m_token;
    QTimer m_keep;
    // The number of the station's last line, and of the last one a page was sent.
    qint64 m_lines = 0;
    qint64 m_sentLines = 0;
    IdleServerSocket m_idleServer;
    PipeClientSocket m_pipe;
    QtTimer m_timer;
    Station m_station;
    CharacterBook m_characters;
    RateLimiter m_requests{RequestRate};
    qint64 m_unsent = 0;
    bool m_joined = false;
    bool m_seated = false;
    // The station's connection is about the table's password: challenged for it or refused it.
    bool m_wantsPassword = false;
    // Such a connection ended, and the page may ask for another (below).
    bool m_passwordEnded = false;
    bool m_tableGone = false;
    bool m_ended = false;
};

} // namespace tablelink
