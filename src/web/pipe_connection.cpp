#include "web/pipe_connection.h"

#include "web/pipe_client_socket.h"

#include <utility>

namespace tablelink {

PipeConnection::PipeConnection(SeatId seat, std::string peerAddress, WireCharset wire,
                               QObject* parent)
    : ListedConnection(parent), m_seat(seat), m_peerAddress(std::move(peerAddress)), m_wire(wire) {
    m_readHold.setSingleShot(true);
    connect(&m_readHold, &QTimer::timeout, this, &PipeConnection::pump);
}

PipeConnection::~PipeConnection() {
    closeQuietly();
}

void PipeConnection::attach(PipeClientSocket* client) {
    m_client = client;
}

// What the server writes after the client end has gone has no reader, as over a socket the peer
// has closed.
void PipeConnection::write(std::string_view bytes) {
    if (!m_open || m_closing || m_clientGone)
        return;
    m_toClient.append(bytes);
    pumpSoon();
}

void PipeConnection::close() {
    if (!m_open || m_closing)
        return;
    m_closing = true;
    pumpSoon();
}

void PipeConnection::holdReading(std::chrono::milliseconds duration) {
    m_readHold.start(duration);
}

// What the server wrote last (the table's closing line) still reaches the client, as a TCP
// socket hands its written bytes to the system before it closes.
void PipeConnection::closeQuietly() {
    m_open = false;
    m_toServer.clear();
    const QPointer<PipeClientSocket> client = std::exchange(m_client, nullptr);
    if (client == nullptr)
        return;
    QMetaObject::invokeMethod(
        client,
        [client, last = std::exchange(m_toClient, {})] {
            if (client != nullptr && !last.empty())
                client->take(last);
            if (client != nullptr)
                client->serverClosed();
        },
        Qt::QueuedConnection);
}

void PipeConnection::take(std::string_view bytes) {
    if (!m_open || m_closing || m_clientGone)
        return;
    m_toServer.append(bytes);
    pumpSoon();
}

void PipeConnection::clientClosed() {
    m_client = nullptr;
    m_clientGone = true;
    m_toClient.clear();
    pumpSoon();
}

void PipeConnection::pumpSoon() {
    if (std::exchange(m_pumpDue, true))
        return;
    QMetaObject::invokeMethod(this, &PipeConnection::pump, Qt::QueuedConnection);
}

// One hand-over each way per turn, then the end once both ways are empty: the client hears the
// server's last lines before the close, and the server reads the client's last bytes before its
// departure, as over TCP. A read held by the server waits, except for a client that has gone.
void PipeConnection::pump() {
    m_pumpDue = false;
    if (!m_open)
        return;
    if (m_client == nullptr)
        m_toClient.clear(); // nobody reads it any more
    else if (!m_toClient.empty())
        m_client->take(std::exchange(m_toClient, {}));
    const bool held = m_readHold.isActive() && !m_clientGone;
    if (!m_toServer.empty() && !held && !m_closing)
        emit received(QByteArray::fromStdString(std::exchange(m_toServer, {})));
    if (!m_open)
        return;
    const bool toServerWaits = !m_toServer.empty() && !m_closing;
    if (!m_toClient.empty() || toServerWaits) {
        // A held read goes on when the hold ends (its timer pumps).
        if (!m_toClient.empty() || !held)
            pumpSoon();
        return;
    }
    if (!m_closing && !m_clientGone)
        return;
    if (PipeClientSocket* client = std::exchange(m_client, nullptr))
        client->serverClosed();
    emit ended();
    m_open = false;
}

} // namespace tablelink
