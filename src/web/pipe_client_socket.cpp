/*
 * Carries a client station's bytes to and from a connection the serving socket adopts, without a
 * network socket between them. open() only queues the attempt; connectNow() makes the connection
 * and reports the outcome, after which write() feeds the server end and take() the station. Either
 * end may close, and m_connection is emptied first so that the end is told once.
 */
#include "web/pipe_client_socket.h"

#include "qtnet/qt_server_socket.h"
#include "web/pipe_connection.h"

#include <utility>

namespace tablelink {

PipeClientSocket::PipeClientSocket(QtServerSocket& server, std::string peerAddress, QObject* parent)
    : QObject(parent), m_server(server), m_peerAddress(std::move(peerAddress)) {}

PipeClientSocket::~PipeClientSocket() {
    // No event may reach the station from here on, whatever clientClosed() leads to.
    m_events = nullptr;
    if (PipeConnection* connection = std::exchange(m_connection, nullptr))
        connection->clientClosed();
}

WireCharset PipeClientSocket::wireCharset() const {
    return m_server.wireCharset();
}

bool PipeClientSocket::carries(std::string_view text) const {
    return m_server.carries(text);
}

void PipeClientSocket::open(const std::string& /*address*/, std::int32_t /*port*/) {
    // Must precede setting m_opening, which close() clears.
    if (m_connection != nullptr)
        close();
    m_opening = true;
    // Queued, so the outcome is reported after open() has returned.
    QMetaObject::invokeMethod(this, &PipeClientSocket::connectNow, Qt::QueuedConnection);
}

void PipeClientSocket::connectNow() {
    // A close() before this turn cancels the attempt; after two quick open() calls only the first
    // queued call connects.
    if (!std::exchange(m_opening, false))
        return;
    ListedConnection* adopted = m_server.adopt([this](SeatId seat, QObject* parent) {
        auto* connection = new PipeConnection(seat, m_peerAddress, m_server.wireCharset(), parent);
        connection->attach(this);
        return connection;
    });
    // The cast holds because the factory above creates nothing but a PipeConnection. Set before
    // clientConnect(), so that the handler can already write.
    m_connection = static_cast<PipeConnection*>(adopted);
    if (m_events == nullptr)
        return;
    if (m_connection != nullptr)
        m_events->clientConnect();
    else
        m_events->clientConnectFailed(OpeningTrouble::Cause::Refused);
}

void PipeClientSocket::close() {
    m_opening = false;
    PipeConnection* connection = std::exchange(m_connection, nullptr);
    if (connection == nullptr)
        return;
    connection->clientClosed();
    if (m_events != nullptr)
        m_events->clientDisconnect();
}

void PipeClientSocket::write(std::string_view bytes) {
    if (m_connection != nullptr)
        m_connection->take(bytes);
}

void PipeClientSocket::take(std::string_view bytes) {
    if (m_events != nullptr)
        m_events->clientRead(bytes);
}

void PipeClientSocket::serverClosed() {
    // Does nothing when close() or the destructor has already let the connection go.
    if (std::exchange(m_connection, nullptr) == nullptr)
        return;
    if (m_events != nullptr)
        m_events->clientDisconnect();
}

} // namespace tablelink
