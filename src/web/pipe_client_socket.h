#pragma once
// The client end of a seat that is not a TCP socket (pipe_connection.h): a station in client mode
// over it is the serving station's participant, reading and writing the bytes a TCP client would.
// Opening it asks the serving station's socket for a seat; the address and port are not used.

#include "core/wire/sockets.h"
#include "web/pipe_connection.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

namespace tablelink {

class QtServerSocket;

class PipeClientSocket final : public QObject, public ClientSocket {
    Q_OBJECT
public:
    // The seat's peer address is `peerAddress` (the browser's, for the limits per address).
    PipeClientSocket(QtServerSocket& server, std::string peerAddress, QObject* parent = nullptr);
    ~PipeClientSocket() override;

    void setEvents(ClientSocketEvents* events) override { m_events = events; }
    // The serving station's code page: a line it cannot carry is refused here as it would be at
    // a TCP client of that table.
    WireCharset wireCharset() const override;
    bool carries(std::string_view text) const override;
    bool isActive() const override { return !m_connection.isNull(); }
    void open(const std::string& address, std::int32_t port) override;
    void close() override;
    void write(std::string_view bytes) override;

    // The seat, while connected.
    PipeConnection* connection() const { return m_connection; }
    // From the server end.
    void take(std::string_view bytes);
    void serverClosed();

private:
    void connectNow();

    QtServerSocket& m_server;
    std::string m_peerAddress;
    ClientSocketEvents* m_events = nullptr;
    QPointer<PipeConnection> m_connection;
    bool m_opening = false;
};

} // namespace tablelink
