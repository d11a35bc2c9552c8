#pragma once
// The serving station's end of a seat that is not a TCP socket: the server writes the same bytes
// to it as to any connection, and a PipeClientSocket at the other end reads them as a client
// station would. Every hand-over between the two ends waits for the event loop's next turn, so
// that neither end is entered while the other is inside a handler.

#include "qtnet/listed_connection.h"

#include <QPointer>
#include <QTimer>

#include <string>

namespace tablelink {

class PipeClientSocket;

class PipeConnection final : public ListedConnection {
    Q_OBJECT
public:
    PipeConnection(SeatId seat, std::string peerAddress, WireCharset wire, QObject* parent);
    ~PipeConnection() override;

    void attach(PipeClientSocket* client);

    SeatId seat() const override { return m_seat; }
    bool isOpen() const override { return m_open; }
    void write(std::string_view bytes) override;
    std::string peerAddress() const override { return m_peerAddress; }
    WireCharset wireCharset() const override { return m_wire; }
    void close() override;
    void holdReading(std::chrono::milliseconds duration) override;
    void closeQuietly() override;
    const std::optional<SocketFailure>& failure() const override { return m_failure; }

    // From the client end: bytes for the server, read as soon as no hold is running.
    void take(std::string_view bytes);
    // The client end has gone: the server hears of the departure on the next turn.
    void clientClosed();
    // What the client end has written and the server has not read yet.
    std::size_t waitingBytes() const { return m_toServer.size(); }

private:
    void pumpSoon();
    void pump();

    SeatId m_seat;
    std::string m_peerAddress;
    WireCharset m_wire;
    QPointer<PipeClientSocket> m_client;
    bool m_open = true;
    bool m_closing = false;
    bool m_clientGone = false;
    bool m_pumpDue = false;
    std::string m_toServer;
    std::string m_toClient;
    QTimer m_readHold;
    std::optional<SocketFailure> m_failure;
};

} // namespace tablelink
