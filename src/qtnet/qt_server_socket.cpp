#include "qtnet/qt_server_socket.h"

#include "core/error_texts.h"
#include "core/station_error.h"
#include "qtnet/socket_failure.h"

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

QtServerSocket::QtServerSocket(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &QtServerSocket::acceptPending);
}

QtServerSocket::~QtServerSocket() {
    m_events = nullptr;
    close();
}

void QtServerSocket::open(std::int32_t port) {
    close();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw StationError(std::string(kSocketCreateFailedText));
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port & 0xFFFF));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0)
        throwSystemError(fd, "bind");
    if (::listen(fd, 5) < 0)
        throwSystemError(fd, "listen");
    if (!m_server->setSocketDescriptor(fd)) {
        ::close(fd);
        const SocketFailure failure = socketFailure(m_server->serverError(), "listen");
        throw StationError(socketErrorText(failure.description, failure.number, failure.api));
    }
    m_active = true;
    raise([](ServerSocketEvents& events) { events.serverListen(); });
}

void QtServerSocket::close() {
    for (QtConnection* connection : m_connections) {
        connection->closeQuietly();
        retire(connection);
    }
    m_connections.clear();
    for (QTcpSocket* socket : m_waiting) {
        socket->abort();
        retire(socket);
    }
    m_waiting.clear();
    m_server->close();
    m_active = false;
}

std::uint16_t QtServerSocket::localPort() const {
    return m_server->serverPort();
}

std::vector<Connection*> QtServerSocket::connections() const {
    return {m_connections.begin(), m_connections.end()};
}

void QtServerSocket::acceptPending() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_waiting.push_back(socket);
    }
    admitWaiting();
}

// A descriptor is reused as soon as it is closed, and a connection that ended inside a write
// keeps its handle until its end has been told: a newcomer with the same number waits until
// then, and everyone accepted after it waits too, so that the list keeps the order of accept.
void QtServerSocket::admitWaiting() {
    while (!m_waiting.empty()) {
        QTcpSocket* socket = m_waiting.front();
        if (handleListed(std::to_string(static_cast<long long>(socket->socketDescriptor()))))
            return;
        m_waiting.pop_front();
        admit(socket);
    }
}

void QtServerSocket::admit(QTcpSocket* socket) {
    auto* connection = new QtConnection(socket, this);
    m_connections.push_back(connection);
    connect(connection, &QtConnection::received, this, [this, connection](const QByteArray& b) {
        const std::string_view bytes(b.constData(), static_cast<std::size_t>(b.size()));
        raise([&](ServerSocketEvents& events) { events.serverClientRead(*connection, bytes); });
        tellReadsHandledSoon();
    });
    connect(connection, &QtConnection::ended, this,
            [this, connection] { connectionEnded(connection); });
}

bool QtServerSocket::handleListed(const std::string& handle) const {
    return std::any_of(m_connections.begin(), m_connections.end(),
                       [&](const QtConnection* c) { return c->handleText() == handle; });
}

void QtServerSocket::connectionEnded(QtConnection* connection) {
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
    admitWaiting();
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
}

} // namespace tablelink
