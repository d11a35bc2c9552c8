#include "qtnet/qt_connection.h"

#include "qtnet/output_budget.h"
#include "qtnet/socket_failure.h"

#include <QScopeGuard>
#include <QSslSocket>

#include <algorithm>
#include <cerrno>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <utility>

namespace tablelink {

QtConnection::QtConnection(QTcpSocket* socket, SeatId seat, QObject* parent, OutputLimits limits,
                           WireCharset wire, OutputBudget* budget)
    : ListedConnection(parent), m_socket(socket),
      m_plain(qobject_cast<QSslSocket*>(socket) == nullptr),
      m_fd(static_cast<int>(socket->socketDescriptor())), m_codePage(wire), m_seat(seat),
      m_peerAddress(socket->peerAddress().toString().toStdString()), m_limits(limits),
      m_budget(budget) {
    m_lastProgress.start();
    if (m_budget != nullptr)
        m_budget->add(this);
    m_socket->setParent(this);
    // Small messages go out at once instead of waiting for more to send.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &QtConnection::readWaiting);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { finish(std::nullopt); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, &QtConnection::socketError);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) {
        m_qtHolds = m_socket->bytesToWrite() > 0;
        m_handedBytes += static_cast<std::uint64_t>(bytes);
        m_lastProgress.restart();
        reportUnsent();
    });
    const auto timeout = static_cast<int>(m_limits.stallTimeout.count());
    m_stallCheck.setInterval(std::clamp(timeout / 5, 10, StallCheckMilliseconds));
    connect(&m_stallCheck, &QTimer::timeout, this, &QtConnection::checkStall);
    // Qt stops taking bytes from the system once this much waits to be read, so a held
    // connection's sender is slowed by TCP, and one read never brings more than this.
    m_socket->setReadBufferSize(MaxReadBytes);
    m_readHold.setSingleShot(true);
    connect(&m_readHold, &QTimer::timeout, this, &QtConnection::readWaiting);
    // Bytes or a close that came before we listened are told from the event loop.
    if (m_socket->bytesAvailable() > 0 || m_socket->state() != QAbstractSocket::ConnectedState)
        QMetaObject::invokeMethod(this, &QtConnection::catchUp, Qt::QueuedConnection);
}

QtConnection::~QtConnection() {
    detach();
}

void QtConnection::write(std::string_view station) {
    if (m_phase != Phase::Open || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    std::string converted;
    if (!m_codePage.passesBytes())
        converted = m_codePage.outgoing(station);
    std::string_view bytes = m_codePage.passesBytes() ? station : converted;
    ++m_writing;
    const bool caughtUp = !m_qtHolds;
    bytes.remove_prefix(sendDirectly(bytes));
    // A stall counts from the write that left something waiting; the budget looks only at
    // connections that have, so a write that left nothing need not read the clock.
    if (caughtUp && (!bytes.empty() || m_heldBytes > 0))
        m_lastProgress.restart();
    // Nearly every write finds nothing waiting and the system taking it all: then nothing waits
    // after it either, and the checks below have nothing to do. A line to every connection
    // touches as little of each as it can, which counts once the caches have gone cold.
    if (bytes.empty() && caughtUp && m_reportedUnsent == m_heldBytes) {
        --m_writing;
        return;
    }
    if (!bytes.empty()) {
        m_socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
        m_socket->flush();
    }
    --m_writing;
    m_qtHolds = m_socket->bytesToWrite() > 0;
    checkReader(static_cast<qint64>(bytes.size()));
    if (m_phase == Phase::Open && m_budget != nullptr) {
        reportUnsent();
        m_budget->enforce();
    }
}

void QtConnection::setHeldBytes(std::size_t bytes) {
    m_heldBytes = bytes;
    if (m_phase == Phase::Open && m_budget != nullptr) {
        reportUnsent();
        m_budget->enforce();
    }
}

void QtConnection::reportUnsent() {
    if (m_budget == nullptr)
        return;
    const auto unsent = static_cast<std::size_t>(m_socket->bytesToWrite()) + m_heldBytes;
    m_budget->changed(m_reportedUnsent, unsent);
    m_reportedUnsent = unsent;
}

void QtConnection::cutOffForBudget() {
    if (m_phase == Phase::Open)
        cutOff();
}

// Beyond the hard limit at once; above the stall limit once no byte has left for the timeout.
void QtConnection::checkReader(qint64 newestMessage) {
    if (m_phase != Phase::Open)
        return;
    const qint64 unsent = m_socket->bytesToWrite();
    if (m_limits.maxBytes > 0 && unsent - newestMessage > static_cast<qint64>(m_limits.maxBytes)) {
        cutOff();
        return;
    }
    const bool watching = m_limits.stalledBytes > 0 && m_limits.stallTimeout.count() > 0 &&
                          unsent > static_cast<qint64>(m_limits.stalledBytes);
    if (watching && !m_stallCheck.isActive()) {
        m_sinceProgress.restart();
        m_deliveredAtCheck = deliveredBytes();
        m_stallCheck.start();
    } else if (!watching) {
        m_stallCheck.stop();
    }
}

void QtConnection::checkStall() {
    if (m_phase != Phase::Open ||
        m_socket->bytesToWrite() <= static_cast<qint64>(m_limits.stalledBytes)) {
        m_stallCheck.stop();
        return;
    }
    if (const std::uint64_t delivered = deliveredBytes(); delivered != m_deliveredAtCheck) {
        m_deliveredAtCheck = delivered;
        m_sinceProgress.restart();
    } else if (m_sinceProgress.elapsed() >= m_limits.stallTimeout.count()) {
        cutOff();
    }
}

std::uint64_t QtConnection::deliveredBytes() const {
    int unacknowledged = 0;
    const int fd = static_cast<int>(m_socket->socketDescriptor());
    if (fd < 0 || ::ioctl(fd, SIOCOUTQ, &unacknowledged) != 0)
        unacknowledged = 0;
    return m_handedBytes - std::min<std::uint64_t>(m_handedBytes, unacknowledged);
}

// Qt's buffered write arms and disarms the write notifier around every message, which costs
// two wake-ups of the event loop each time; while nothing is queued, the bytes go straight to
// the system. What it does not take, and any failure, is left to Qt's write, which queues the
// rest in order or reports the failure as usual.
std::size_t QtConnection::sendDirectly(std::string_view bytes) {
    if (!m_plain || m_fd < 0 || m_qtHolds)
        return 0;
    const int fd = m_fd;
    std::size_t sent = 0;
    const auto handed = qScopeGuard([&] { m_handedBytes += sent; });
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return sent;
}

// Qt closes at once when nothing waits to be sent, inside this call: the end is told later.
void QtConnection::close() {
    if (m_phase != Phase::Open)
        return;
    ++m_writing;
    m_socket->disconnectFromHost();
    --m_writing;
}

void QtConnection::closeQuietly() {
    if (m_phase == Phase::Gone)
        return;
    m_phase = Phase::Gone;
    detach();
}

void QtConnection::holdReading(std::chrono::milliseconds duration) {
    if (m_phase == Phase::Open && !m_readHold.isActive())
        m_readHold.start(duration);
}

void QtConnection::readWaiting() {
    if (m_phase != Phase::Open || m_readHold.isActive())
        return;
    const QByteArray bytes = m_codePage.incoming(m_socket->readAll());
    if (!bytes.isEmpty())
        emit received(bytes);
}

void QtConnection::catchUp() {
    readWaiting();
    if (m_phase == Phase::Open && m_socket->state() != QAbstractSocket::ConnectedState)
        finish(std::nullopt);
}

void QtConnection::socketError(QAbstractSocket::SocketError error) {
    // An orderly close and a reset by the peer both end the connection without a failure, and
    // so does a peer that cannot speak TLS to a TLS server: nobody's fault at this station.
    if (error == QAbstractSocket::RemoteHostClosedError ||
        error == QAbstractSocket::SslHandshakeFailedError) {
        finish(std::nullopt);
        return;
    }
    finish(socketFailure(error, m_socket->bytesToWrite() > 0 ? "send" : "recv"));
}

void QtConnection::finish(std::optional<SocketFailure> failure) {
    if (m_phase != Phase::Open)
        return;
    if (m_writing == 0)
        readWaiting(); // what arrived before the end is still told
    if (m_phase != Phase::Open)
        return;
    m_phase = Phase::Ending;
    m_failure = std::move(failure);
    // Qt is still inside its own signal: leave the socket to it and only stop listening.
    disconnect(m_socket, nullptr, this, nullptr);
    leaveBudget();
    if (m_writing > 0)
        tellEndLater();
    else
        tellEnd();
}

void QtConnection::cutOff() {
    m_stallCheck.stop();
    m_phase = Phase::Ending;
    detach();
    tellEndLater();
}

void QtConnection::tellEnd() {
    if (m_phase != Phase::Ending)
        return;
    emit ended();
    m_phase = Phase::Gone;
}

// The station may be in the middle of a broadcast; it hears of the end after it.
void QtConnection::tellEndLater() {
    QMetaObject::invokeMethod(this, &QtConnection::tellEnd, Qt::QueuedConnection);
}

void QtConnection::detach() {
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    leaveBudget();
}

void QtConnection::leaveBudget() {
    if (m_budget != nullptr)
        std::exchange(m_budget, nullptr)->remove(this, std::exchange(m_reportedUnsent, 0));
}

} // namespace tablelink
