#include "qtnet/qt_server_socket.h"

#include "core/base/error_texts.h"
#include "core/base/station_error.h"
#include "qtnet/freed_memory.h"
#include "qtnet/listen_address.h"
#include "qtnet/socket_failure.h"
#include "qtnet/tls_identity.h"

#include <QSocketNotifier>
#include <QSslSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tablelink {

namespace {
[[noreturn]] void throwSystemError(int fd, const char* api) {
    const int number = errno;
    ::close(fd);
    const SocketFailure failure = systemFailure(number, api);
    throw StationError(socketErrorText(failure.description, failure.number, failure.api));
}
} // namespace

namespace {
// Memory the departed connections held goes back to the system once their deletion has run.
constexpr std::chrono::milliseconds MemoryReleaseDelay{1000};
// Accepts per pass of the event loop, so that a burst of connects does not hold up the reads.
constexpr int AcceptsPerPass = 32;
} // namespace

QtServerSocket::QtServerSocket(QObject* parent) : QObject(parent) {
    m_acceptRetry.setSingleShot(true);
    m_acceptRetry.setInterval(AcceptRetryDelay);
    connect(&m_acceptRetry, &QTimer::timeout, this, [this] {
        if (m_acceptNotifier != nullptr) {
            m_acceptNotifier->setEnabled(true);
            acceptPending();
        }
    });
    m_memoryRelease.setSingleShot(true);
    m_memoryRelease.setInterval(MemoryReleaseDelay);
    connect(&m_memoryRelease, &QTimer::timeout, this, [] { returnFreedMemory(); });
}

QtServerSocket::~QtServerSocket() {
    m_events = nullptr;
    close();
}

namespace {

// The listening socket at `endpoint`, or -1 with errno set and nothing left open.
int listeningSocket(const ListenEndpoint& endpoint, const char** failedApi) {
    const int fd = ::socket(endpoint.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *failedApi = "socket";
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (endpoint.family == AF_INET6) {
        // Set either way: the system's default (net.ipv6.bindv6only) may be the other.
        const int v6Only = endpoint.v6Only ? 1 : 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6Only, sizeof v6Only);
    }
    const char* api = nullptr;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&endpoint.address), endpoint.length) < 0)
        api = "bind";
    else if (::listen(fd, QtServerSocket::ListenBacklog) < 0)
        api = "listen";
    if (api == nullptr)
        return fd;
    const int number = errno;
    ::close(fd);
    errno = number;
    *failedApi = api;
    return -1;
}

// A system without IPv6 has no such socket, or no address for it.
bool lacksIpv6(int number) {
    return number == EAFNOSUPPORT || number == EADDRNOTAVAIL || number == EPROTONOSUPPORT;
}

} // namespace

void QtServerSocket::open(std::int32_t port) {
    close();
    const auto port16 = static_cast<std::uint16_t>(port & 0xFFFF);
    ListenEndpoint endpoint = listenEndpoint(m_listenAddress, port16);
    const char* failedApi = nullptr;
    int fd = listeningSocket(endpoint, &failedApi);
    if (fd < 0 && !m_listenAddress && lacksIpv6(errno)) {
        endpoint = ipv4Endpoint(port16);
        fd = listeningSocket(endpoint, &failedApi);
    }
    if (fd < 0) {
        if (std::string_view(failedApi) == "socket")
            throw StationError(std::string(kSocketCreateFailedText));
        const int number = errno;
        const SocketFailure failure = systemFailure(number, failedApi);
        std::string text = socketErrorText(failure.description, failure.number, failure.api);
        // A port taken or reserved is told as such, with the port, so that the user hears what
        // to do.
        if (failure.api == "bind" && number == EADDRINUSE)
            throw OpeningError(std::move(text), {OpeningTrouble::Cause::PortInUse, {}, port16});
        if (failure.api == "bind" && number == EACCES)
            throw OpeningError(std::move(text), {OpeningTrouble::Cause::PortForbidden, {}, port16});
        throw StationError(std::move(text));
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) < 0)
        throwSystemError(fd, "getsockname");
    const bool ipv6 = endpoint.family == AF_INET6;
    m_port = ntohs(ipv6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                        : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    m_listened.ipv4 = !ipv6 || !endpoint.v6Only;
    m_listened.ipv6 = ipv6;
    const bool everyAddress = !m_listenAddress || m_listenAddress->isEqual(QHostAddress::AnyIPv4) ||
                              m_listenAddress->isEqual(QHostAddress::AnyIPv6);
    m_listened.only = everyAddress ? std::string() : m_listenAddress->toString().toStdString();
    m_listenFd = fd;
    m_acceptNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &QtServerSocket::acceptPending);
    m_active = true;
    raise([](ServerSocketEvents& events) { events.serverListen(); });
}

void QtServerSocket::close() {
    for (ListedConnection* connection : m_connections) {
        connection->closeQuietly();
        retire(connection);
    }
    m_connections.clear();
    m_acceptRetry.stop();
    delete std::exchange(m_acceptNotifier, nullptr);
    if (m_listenFd >= 0)
        ::close(std::exchange(m_listenFd, -1));
    m_port = 0;
    m_listened = {};
    m_active = false;
}

void QtServerSocket::setOutputLimits(OutputLimits limits) {
    m_outputLimits = limits;
    m_budget.setTotalBytes(limits.totalBytes);
}

void QtServerSocket::setTls(std::optional<QSslConfiguration> configuration) {
    m_tls = std::move(configuration);
}

std::string QtServerSocket::certificateFingerprint() const {
    if (!m_tls)
        return {};
    return tablelink::certificateFingerprint(m_tls->localCertificate()).toStdString();
}

std::uint16_t QtServerSocket::localPort() const {
    return m_port;
}

std::vector<Connection*> QtServerSocket::connections() const {
    return {m_connections.begin(), m_connections.end()};
}

std::string QtServerSocket::wireReading(std::string_view text) const {
    const WireCodePage page(m_wireEncoding);
    if (page.passesBytes())
        return std::string(text);
    return decodeText(page.outgoing(text), m_wireEncoding).toStdString();
}

void QtServerSocket::acceptPending() {
    for (int i = 0; i < AcceptsPerPass && m_listenFd >= 0; ++i) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                pauseAccepting();
            break; // EAGAIN: nobody else waits
        }
        QTcpSocket* socket = m_tls ? new QSslSocket(this) : new QTcpSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        // What the server writes before the handshake ends waits in the socket, encrypted later.
        if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
            tls->setSslConfiguration(*m_tls);
            tls->startServerEncryption();
        }
        admit(socket);
    }
}

// The newcomer stays in the system's queue, ready to be accepted: asking again at once would
// fail again at once, for as long as the descriptors stay taken.
void QtServerSocket::pauseAccepting() {
    m_acceptNotifier->setEnabled(false);
    m_acceptRetry.start();
}

void QtServerSocket::admit(QTcpSocket* socket) {
    list(new QtConnection(socket, ++m_lastSeat, this, m_outputLimits, m_wireEncoding, &m_budget));
}

ListedConnection*
QtServerSocket::adopt(const std::function<ListedConnection*(SeatId, QObject* parent)>& make) {
    if (!m_active)
        return nullptr;
    ListedConnection* connection = make(++m_lastSeat, this);
    list(connection);
    return connection;
}

void QtServerSocket::list(ListedConnection* connection) {
    m_connections.push_back(connection);
    connect(connection, &ListedConnection::received, this, [this, connection](const QByteArray& b) {
        const std::string_view bytes(b.constData(), static_cast<std::size_t>(b.size()));
        raise([&](ServerSocketEvents& events) { events.serverClientRead(*connection, bytes); });
        tellReadsHandledSoon();
    });
    connect(connection, &ListedConnection::ended, this,
            [this, connection] { connectionEnded(connection); });
    raise([&](ServerSocketEvents& events) { events.serverClientAccepted(*connection); });
}

void QtServerSocket::connectionEnded(ListedConnection* connection) {
    if (const auto& failure = connection->failure())
        raise(
            [&](ServerSocketEvents& events) { events.serverClientFailed(*connection, *failure); });
    else
        raise([&](ServerSocketEvents& events) { events.serverClientDisconnect(*connection); });
    const auto it = std::find(m_connections.begin(), m_connections.end(), connection);
    if (it == m_connections.end())
        return; // the server was closed during the event
    m_connections.erase(it);
    retire(connection);
}

// Posted events run once the event loop has dispatched the sockets that were ready together, so
// a busy table hears of it once per burst of reads, a quiet one right after each read.
void QtServerSocket::tellReadsHandledSoon() {
    if (m_readsHandledDue)
        return;
    m_readsHandledDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_readsHandledDue = false;
            raise([](ServerSocketEvents& events) { events.serverReadsHandled(); });
        },
        Qt::QueuedConnection);
}

template <typename F> void QtServerSocket::raise(F&& event) {
    if (m_events)
        m_deletion.during([&] { event(*m_events); });
}

void QtServerSocket::retire(QObject* object) {
    m_deletion.retire(object);
    releaseMemorySoon();
}

// A departure frees its buffers into the allocator, which keeps most of them from the system.
void QtServerSocket::releaseMemorySoon() {
    if (!m_memoryRelease.isActive())
        m_memoryRelease.start();
}

} // namespace tablelink
