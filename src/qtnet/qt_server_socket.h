#pragma once
// The server socket over a listening descriptor of its own and QTcpSocket, on the thread that
// creates it. Events come one at a time: listening started, data read on a connection, a
// connection's end. Connections are listed in order of acceptance and leave the list right after
// the event that told their end. Each gets the next seat from a counter that never goes back.

#include "core/wire/sockets.h"
#include "qtnet/deferred_deletion.h"
#include "qtnet/output_budget.h"
#include "qtnet/qt_connection.h"
#include "qtnet/text_encoding.h"

#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace tablelink {

class QtServerSocket : public QObject, public ServerSocket {
    Q_OBJECT
public:
    // Connections the system may hold ready before they are accepted.
    static constexpr int ListenBacklog = 64;
    // How long accepting rests when the process has no descriptor left for a newcomer.
    static constexpr std::chrono::milliseconds AcceptRetryDelay{200};

    explicit QtServerSocket(QObject* parent = nullptr);
    ~QtServerSocket() override;

    void setEvents(ServerSocketEvents* events) override { m_events = events; }
    // The code page of the clients' bytes, for the connections accepted after this call.
    void setWireEncoding(WireCharset encoding) { m_wireEncoding = encoding; }
    WireCharset wireCharset() const override { return m_wireEncoding; }
    bool carries(std::string_view text) const override { return carriesText(text, m_wireEncoding); }
    std::optional<std::string> wireBytes(std::string_view text) const override {
        return WireCodePage(m_wireEncoding).outgoing(text);
    }
    std::string wireReading(std::string_view text) const override;
    // Each connection's limits, for those accepted after this call; the total applies at once.
    void setOutputLimits(OutputLimits limits);
    // TLS with `configuration` (its certificate and key) for the connections accepted after
    // this call; none: plain TCP.
    void setTls(std::optional<QSslConfiguration> configuration);
    std::string certificateFingerprint() const override;
    // What setTls last gave, for another endpoint of the same table (the web page).
    const std::optional<QSslConfiguration>& tlsConfiguration() const { return m_tls; }
    // What all connections hold unsent together.
    std::size_t unsentBytes() const { return m_budget.unsentBytes(); }
    bool isActive() const override { return m_active; }
    // Where the next open() listens: one address, or none for every local address of IPv6 and
    // IPv4 on one socket (IPv4 alone on a system without IPv6).
    void setListenAddress(std::optional<QHostAddress> address) { m_listenAddress = address; }
    // Makes the listening socket itself (the low 16 bits of `port`), so that a failure names the
    // call that failed.
    void open(std::int32_t port) override;
    ListenedAddresses listened() const override { return m_listened; }
    void close() override;
    std::uint16_t localPort() const override;
    std::vector<Connection*> connections() const override;
    // Lists a connection of another transport, made by `make` for the next seat, as if it had
    // been accepted here: it is counted, told and closed with the others, and owned from then on.
    // None while not listening.
    ListedConnection* adopt(const std::function<ListedConnection*(SeatId, QObject* parent)>& make);
    // True while accepting rests for lack of descriptors.
    bool isAcceptingPaused() const { return m_acceptRetry.isActive(); }

private:
    void acceptPending();
    void pauseAccepting();
    void releaseMemorySoon();
    void admit(QTcpSocket* socket);
    void list(ListedConnection* connection);
    void connectionEnded(ListedConnection* connection);
    void tellReadsHandledSoon();
    template <typename F> void raise(F&& event);
    void retire(QObject* object);

    std::optional<QHostAddress> m_listenAddress;
    int m_listenFd = -1;
    std::uint16_t m_port = 0;
    ListenedAddresses m_listened;
    QSocketNotifier* m_acceptNotifier = nullptr;
    QTimer m_acceptRetry;
    QTimer m_memoryRelease;
    ServerSocketEvents* m_events = nullptr;
    bool m_active = false;
    bool m_readsHandledDue = false;
    std::vector<ListedConnection*> m_connections;
    SeatId m_lastSeat = kServerSeat;
    DeferredDeletion m_deletion;
    WireCharset m_wireEncoding = WireCharset::Utf8;
    OutputLimits m_outputLimits;
    OutputBudget m_budget{m_outputLimits.totalBytes};
    std::optional<QSslConfiguration> m_tls;
};

} // namespace tablelink
