/*
 * Takes each accepted connection through its request head to one of two ends: a single HTTP
 * answer, or a WebSocket handshake that yields a BrowserSeat. acceptPending puts a deadline on the
 * socket, readHead looks at the head and chooses, and takeWebSocket wraps the finished socket in a
 * seat. Two separate counts are held against MaxWaiting: m_waitingHeads for sockets before that
 * choice and waitingSeats() for seats nobody has joined from. m_seats lists the live seats, and a
 * seat is dropped from it before its deletion is scheduled.
 */
#include "web/web_endpoint.h"

#include "core/base/error_texts.h"
#include "core/base/station_error.h"
#include "qtnet/qt_server_socket.h"
#include "web/browser_seat.h"
#include "web/http_request_head.h"
#include "web/web_page.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>

namespace tablelink {

// The WebSocket server does not listen itself; it gets sockets through handleConnection. It is in
// NonSecureMode even for a TLS table because the listener has already set up the encryption on the
// socket.
WebEndpoint::WebEndpoint(QtServerSocket& server, RowOfSeat rowOfSeat, QObject* parent)
    : QObject(parent), m_server(server), m_rowOfSeat(std::move(rowOfSeat)),
      m_webSockets(QStringLiteral("tablelink"), QWebSocketServer::NonSecureMode),
      m_keptFor(BrowserSeat::KeptFor) {
    m_listener.setMaxPendingConnections(MaxWaiting);
    // Bounds the handshake, since readHead removes the socket's own deadline before handing it
    // over.
    m_webSockets.setHandshakeTimeout(std::chrono::milliseconds(RequestTimeout));
    connect(&m_listener, &QTcpServer::newConnection, this, &WebEndpoint::acceptPending);
    connect(&m_webSockets, &QWebSocketServer::newConnection, this, &WebEndpoint::takeWebSocket);
}

// The program or the table ends.
WebEndpoint::~WebEndpoint() {
    close(true);
}

// Closing first lets a second call move to another port; the seats of the earlier one are dropped
// without being told that the table ended. The TLS choice is set before listening so that the
// first connection already gets it.
void WebEndpoint::open(std::uint16_t port) {
    close();
    m_listener.setTls(m_server.tlsConfiguration());
    if (!m_listener.listen(QHostAddress::AnyIPv4, port))
        throw StationError(webListenFailedText(port, m_listener.errorString().toStdString()));
}

void WebEndpoint::close(bool tableEnded) {
    m_listener.close();
    // The list is emptied before any seat is touched, and each seat is disconnected first, so an
    // `ended` from tableGone cannot reach seatEnded and change the list during the loop.
    for (BrowserSeat* seat : std::exchange(m_seats, {})) {
        seat->disconnect(this);
        if (tableEnded)
            seat->tableGone();
        seat->deleteLater();
    }
}

void WebEndpoint::acceptPending() {
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        // With 64 heads waiting, the 65th connection is cut without an answer.
        if (m_waitingHeads >= MaxWaiting) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_waitingHeads;
        socket->setParent(this);
        // A child of the socket, so it goes with it and readHead can find it. On timeout the abort
        // leads to `disconnected`, then to deletion, then to the count going down.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
        deadline->start(RequestTimeout);
        // Counted until it is answered or handed over, whichever way it ends.
        connect(socket, &QObject::destroyed, this, [this] { --m_waitingHeads; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readHead(socket); });
    }
}

// The head is read without taking it from the socket, so that the WebSocket server reads the
// handshake itself once the origin has been checked.
void WebEndpoint::readHead(QTcpSocket* socket) {
    // One byte more than the limit tells a head that is too long from one that just fills it. Each
    // readyRead looks again from the first byte, until the end of the head is there or the
    // deadline runs out.
    const QByteArray waiting = socket->peek(HttpRequestHead::MaxBytes + 1);
    const std::string_view bytes(waiting.constData(), static_cast<std::size_t>(waiting.size()));
    const auto end = requestHeadEnd(bytes);
    if (!end) {
        if (bytes.size() > HttpRequestHead::MaxBytes)
            answer(socket, refusalResponse(431));
        return;
    }
    const auto request = parseRequestHead(bytes.substr(0, *end));
    if (!request) {
        answer(socket, refusalResponse(400));
    } else if (request->path != kWebSocketPath) {
        answer(socket, pageResponse(*request, scheme()));
    } else if (!request->asksForWebSocket()) {
        answer(socket, refusalResponse(400));
    } else if (!request->comesFromOwnOrigin(scheme())) {
        answer(socket, refusalResponse(403));
    } else if (waitingSeats() >= MaxWaiting) {
        answer(socket, refusalResponse(503));
    } else {
        // This also cuts the `destroyed` connection that would lower the count, hence the
        // decrement by hand below. The timer has to go as well, or it would abort a working
        // WebSocket ten seconds after the connection was accepted.
        disconnect(socket, nullptr, this, nullptr);
        qDeleteAll(socket->findChildren<QTimer*>(Qt::FindDirectChildrenOnly));
        disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Still the endpoint's child until the handshake's web socket takes it: a handshake left
        // unfinished when the endpoint goes is freed with it.
        --m_waitingHeads;
        m_webSockets.handleConnection(socket);
    }
}

std::string_view WebEndpoint::scheme() const {
    return m_listener.usesTls() ? "https" : "http";
}

// Later bytes must not start a second answer, so readyRead is cut first. disconnectFromHost sends
// what is still to be written before it closes; the deadline keeps running and aborts a client
// that does not take the answer.
void WebEndpoint::answer(QTcpSocket* socket, const QByteArray& response) {
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    socket->readAll();
    socket->write(response);
    socket->disconnectFromHost();
}

void WebEndpoint::takeWebSocket() {
    while (QWebSocket* socket = m_webSockets.nextPendingConnection()) {
        // A message above 4 MiB (4,194,304 bytes) makes Qt close the socket.
        socket->setMaxAllowedIncomingMessageSize(MaxRequestBytes);
        auto* seat = new BrowserSeat(
            socket, m_server, m_rowOfSeat,
            [this](const std::string& token, const std::string& address) {
                return keptSeat(token, address);
            },
            m_keptFor, this);
        m_seats.push_back(seat);
        connect(seat, &BrowserSeat::ended, this, [this, seat] { seatEnded(seat); });
        // A page at the password's prompt too: it comes back by itself and is asked again.
        QTimer::singleShot(JoinTimeout, seat, [seat] {
            if (!seat->seated())
                seat->leave();
        });
    }
}

// Runs inside the seat's own signal, so the seat may only be deleted later, once its handler has
// returned.
void WebEndpoint::seatEnded(BrowserSeat* seat) {
    m_seats.erase(std::remove(m_seats.begin(), m_seats.end(), seat), m_seats.end());
    seat->deleteLater();
}

BrowserSeat* WebEndpoint::keptSeat(const std::string& token, const std::string& address) const {
    const auto it = std::find_if(m_seats.begin(), m_seats.end(), [&](const BrowserSeat* seat) {
        return seat->takesReturn(token, address);
    });
    return it == m_seats.end() ? nullptr : *it;
}

int WebEndpoint::awaySeatCount() const {
    return static_cast<int>(std::count_if(m_seats.begin(), m_seats.end(),
                                          [](const BrowserSeat* s) { return s->away(); }));
}

int WebEndpoint::waitingSeats() const {
    return static_cast<int>(std::count_if(m_seats.begin(), m_seats.end(),
                                          [](const BrowserSeat* s) { return !s->seated(); }));
}

} // namespace tablelink
