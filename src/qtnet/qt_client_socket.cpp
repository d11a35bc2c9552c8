/*
 * Opens a connection to a server, over TLS when m_known is set and plain TCP otherwise, and tells
 * its course to m_events. open() makes a socket, the attempt; addressFound() connects it,
 * attemptEncrypted() checks a TLS server's fingerprint, and attemptConnected() turns the attempt
 * into m_connection. The socket's outcomes are queued and count only while that socket is still
 * m_attempt. Sockets and connections given up go through retire(), since a handler further up the
 * stack may still be using them.
 */
#include "qtnet/qt_client_socket.h"

#include "core/base/error_texts.h"
#include "core/base/station_error.h"
#include "qtnet/socket_failure.h"

#include "qtnet/tls_identity.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslSocket>

#include <utility>

namespace tablelink {

QtClientSocket::QtClientSocket(QObject* parent, AddressResolver::HostLookup lookup)
    : QObject(parent), m_resolver(std::move(lookup)) {
    connect(&m_resolver, &AddressResolver::resolved, this, &QtClientSocket::addressFound);
    connect(&m_resolver, &AddressResolver::failed, this, [this] {
        if (m_attempt)
            attemptFailed(m_attempt, OpeningTrouble::Cause::HostNotFound);
    });
}

QtClientSocket::~QtClientSocket() {
    // Cleared first, so that raise() tells nothing more while the rest is taken down.
    m_events = nullptr;
    abandonAttempt();
    if (m_connection)
        m_connection->closeQuietly();
}

void QtClientSocket::open(const std::string& address, std::int32_t port) {
    if (address.empty())
        throw StationError(std::string(kNoAddressText));
    if (port < 0 || port > 0xFFFF)
        throw StationError("ポート番号は 0 から 65535 までです: " + std::to_string(port));
    abandonAttempt();
    // Tells clientDisconnect for the old connection before the new attempt begins.
    if (m_connection)
        close();
    QSslSocket* tls = m_known ? new QSslSocket(this) : nullptr;
    QTcpSocket* attempt = tls != nullptr ? tls : new QTcpSocket(this);
    // Connects directly, whatever proxy the application or the system has set.
    attempt->setProxy(QNetworkProxy::NoProxy);
    m_attempt = attempt;
    m_attemptPort = static_cast<quint16>(port);
    m_attemptHost = QString::fromStdString(address);
    m_certificate.reset();
    // Qt may report an outcome inside connectToHost(); it is told from the event loop.
    if (tls != nullptr) {
        tls->setSslConfiguration(clientTlsConfiguration());
        // Over TLS a TCP connection is only halfway: the handshake starts here, and "encrypted"
        // takes the place that "connected" has for a plain socket.
        connect(tls, &QSslSocket::connected, tls, [tls] { tls->startClientEncryption(); });
        // The certificate signs itself; what vouches for it is the fingerprint, checked once the
        // handshake is done and before anything is sent.
        connect(tls, &QSslSocket::sslErrors, tls, [tls] { tls->ignoreSslErrors(); });
        connect(tls, &QSslSocket::encrypted, this, [this, attempt] {
            QMetaObject::invokeMethod(
                this, [this, attempt] { attemptEncrypted(attempt); }, Qt::QueuedConnection);
        });
    } else {
        connect(attempt, &QTcpSocket::connected, this, [this, attempt] {
            QMetaObject::invokeMethod(
                this, [this, attempt] { attemptConnected(attempt); }, Qt::QueuedConnection);
        });
    }
    connect(attempt, &QTcpSocket::errorOccurred, this,
            [this, attempt](QAbstractSocket::SocketError error) {
                // The cause is worked out now, while the error is at hand, and travels with the
                // queued call.
                const OpeningTrouble::Cause cause = connectFailureCause(error);
                QMetaObject::invokeMethod(
                    this, [this, attempt, cause] { attemptFailed(attempt, cause); },
                    Qt::QueuedConnection);
            });
    // A numeric address starts at once, as before names were taken; a name is looked up first.
    if (const std::optional<QHostAddress> numeric = AddressResolver::numericAddress(address))
        addressFound(*numeric);
    else
        m_resolver.resolve(address);
}

void QtClientSocket::addressFound(const QHostAddress& address) {
    // The attempt may have been given up while its name was being looked up.
    if (m_attempt)
        m_attempt->connectToHost(address, m_attemptPort);
}

void QtClientSocket::close() {
    abandonAttempt();
    if (!m_connection)
        return;
    m_certificate.reset();
    m_connection->closeQuietly();
    // m_connection is emptied before the event is raised, so a handler may call open() or close()
    // again.
    retire(std::exchange(m_connection, nullptr));
    raise([](ClientSocketEvents& events) { events.clientDisconnect(); });
}

void QtClientSocket::write(std::string_view bytes) {
    if (m_connection)
        m_connection->write(bytes);
}

void QtClientSocket::attemptEncrypted(QTcpSocket* attempt) {
    // Disconnecting signals does not take back a call already queued, so a late one for an
    // abandoned socket ends here. The pointer is compared before it is used.
    if (attempt != m_attempt)
        return;
    const QString fingerprint =
        certificateFingerprint(static_cast<QSslSocket*>(attempt)->peerCertificate());
    // check() returns only a verdict; the refusal text needs the old fingerprint as well.
    const QString known = m_known->remembered(m_attemptHost, m_attemptPort);
    const KnownServers::Verdict verdict =
        m_known->check(m_attemptHost, m_attemptPort, fingerprint);
    if (verdict == KnownServers::Verdict::Changed) {
        // The socket is dropped before the refusal is told, with no clientConnect raised and
        // nothing written by this class.
        abandonAttempt();
        raise([&](ClientSocketEvents& events) {
            events.clientRefused(changedCertificateText(m_attemptHost.toStdString(),
                                                        m_attemptPort, known.toStdString(),
                                                        fingerprint.toStdString(),
                                                        m_known->path().toStdString()));
        });
        return;
    }
    // Set before attemptConnected() raises clientConnect, so the certificate is already in place
    // for its handler.
    m_certificate =
        ServerCertificate{fingerprint.toStdString(), verdict == KnownServers::Verdict::FirstSeen};
    attemptConnected(attempt);
}

void QtClientSocket::attemptConnected(QTcpSocket* attempt) {
    if (attempt != m_attempt)
        return;
    // From here on a queued failure of this socket no longer matches m_attempt; later trouble is
    // told through the connection's ended signal.
    m_attempt = nullptr;
    disconnect(attempt, nullptr, this, nullptr);
    m_connection = new QtConnection(attempt, kServerSeat, this, OutputLimits{}, m_wireEncoding);
    QtConnection* connection = m_connection;
    connect(connection, &QtConnection::received, this, [this](const QByteArray& b) {
        const std::string_view bytes(b.constData(), static_cast<std::size_t>(b.size()));
        raise([&](ClientSocketEvents& events) { events.clientRead(bytes); });
    });
    // Both signals are connected before clientConnect is raised, as its handler may write or close
    // at once.
    connect(connection, &QtConnection::ended, this, &QtClientSocket::connectionEnded);
    raise([](ClientSocketEvents& events) { events.clientConnect(); });
}

void QtClientSocket::attemptFailed(QTcpSocket* attempt, OpeningTrouble::Cause cause) {
    if (attempt != m_attempt)
        return;
    abandonAttempt();
    raise([cause](ClientSocketEvents& events) { events.clientConnectFailed(cause); });
}

// An abandoned attempt can no longer report anything.
void QtClientSocket::abandonAttempt() {
    m_resolver.abandon();
    if (!m_attempt)
        return;
    // The order matters: abort() can emit signals, so the pointer is emptied and the signals are
    // cut off first.
    QTcpSocket* attempt = std::exchange(m_attempt, nullptr);
    disconnect(attempt, nullptr, this, nullptr);
    attempt->abort();
    retire(attempt);
}

void QtClientSocket::connectionEnded() {
    // Nothing is left to tell once close() has emptied m_connection, so a disconnect is not raised
    // twice.
    if (!m_connection)
        return;
    QtConnection* connection = std::exchange(m_connection, nullptr);
    m_certificate.reset();
    // Copied, because the connection is retired before the failure is told.
    const std::optional<SocketFailure> failure = connection->failure();
    retire(connection);
    // The disconnect comes first, then the reason if there is one; an orderly close raises
    // clientDisconnect alone.
    raise([](ClientSocketEvents& events) { events.clientDisconnect(); });
    if (failure)
        raise([&](ClientSocketEvents& events) { events.clientFailed(*failure); });
}

template <typename F> void QtClientSocket::raise(F&& event) {
    // Running inside during() keeps whatever the handler retires alive until the outermost event
    // is over.
    if (m_events)
        m_deletion.during([&] { event(*m_events); });
}

void QtClientSocket::retire(QObject* object) {
    m_deletion.retire(object);
}

} // namespace tablelink
