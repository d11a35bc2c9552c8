#pragma once
// The serving station's web endpoint: one port that answers a browser with the page and takes the
// page's WebSocket, from which each player sits at the table as a BrowserSeat. The WebSocket is
// taken only from the page's own origin. A connection that has not asked for anything in time,
// a head too long and more connections waiting than MaxWaiting are refused; how many players sit
// at the table is the table's own limit, counted with its TCP connections.

#include "core/base/seat_id.h"
#include "web/web_listener.h"

#include <QObject>
#include <QWebSocketServer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QTcpSocket;

namespace tablelink {

class BrowserSeat;
class QtServerSocket;

class WebEndpoint final : public QObject {
    Q_OBJECT
public:
    // Connections that have not asked for the page or a socket yet, and sockets that have not
    // joined yet, each at most.
    static constexpr int MaxWaiting = 64;
    // How long each of them may take.
    static constexpr std::chrono::seconds RequestTimeout{10};
    static constexpr std::chrono::seconds JoinTimeout{60};
    // The largest request a page sends: a character's clipboard JSON.
    static constexpr quint64 MaxRequestBytes = 4 * 1024 * 1024;

    // `rowOfSeat` names the participant row a seat has at the serving station (-1: none yet),
    // so that a page knows which row is its own when the table gave it another name.
    using RowOfSeat = std::function<int(SeatId)>;
    WebEndpoint(QtServerSocket& server, RowOfSeat rowOfSeat, QObject* parent = nullptr);
    ~WebEndpoint() override;

    // Listens on all local IPv4 addresses at `port` (0: the system chooses), as the TCP table
    // does, over TLS with the table's certificate when the table uses TLS. Throws StationError
    // when listening fails.
    void open(std::uint16_t port);
    // Ends every browser seat and stops listening; `tableEnded`: because the table has ended,
    // which every page is told.
    void close(bool tableEnded = false);
    bool isListening() const { return m_listener.isListening(); }
    bool usesTls() const { return m_listener.usesTls(); }
    std::uint16_t localPort() const { return m_listener.serverPort(); }
    // The seats of browser players, seated or not, their pages there or away.
    int seatCount() const { return static_cast<int>(m_seats.size()); }
    // Those whose page has gone, waiting for it.
    int awaySeatCount() const;
    // How long a player's seat waits for its page to come back, for the seats taken after this
    // call (BrowserSeat::KeptFor unless a test says otherwise).
    void setKeptFor(std::chrono::milliseconds keptFor) { m_keptFor = keptFor; }

private:
    void acceptPending();
    void readHead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& response);
    std::string_view scheme() const;
    void takeWebSocket();
    void seatEnded(BrowserSeat* seat);
    int waitingSeats() const;
    BrowserSeat* keptSeat(const std::string& token, const std::string& address) const;

    QtServerSocket& m_server;
    RowOfSeat m_rowOfSeat;
    WebListener m_listener;
    QWebSocketServer m_webSockets;
    int m_waitingHeads = 0;
    std::vector<BrowserSeat*> m_seats;
    std::chrono::milliseconds m_keptFor;
};

} // namespace tablelink
