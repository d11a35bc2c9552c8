#pragma once
// Plumbing for the loopback tests: bounded waits, raw TCP peers that read on their own thread
// (so that the server's pause on the test thread cannot merge what they receive), stations on
// their own threads, and the headless program as a child process.

#include "core/wire/message_framer.h"
#include "doubles/recording_alerts.h"
#include "qtnet/qt_station.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace tablelink::test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Every wait ends at its event; the bound only stops a test that would hang. Under the sanitizers
// on a loaded machine a program takes seconds to start, and a scene starts several.
inline constexpr auto kWait = 30s;
inline constexpr int kWaitMs = static_cast<int>(std::chrono::milliseconds(kWait).count());

// Runs the event loop until `done` holds or `limit` has passed; returns `done()`.
inline bool waitUntil(const std::function<bool()>& done, Clock::duration limit = kWait) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Runs the event loop for `span`: only for showing that nothing arrives within it.
inline void runFor(Clock::duration span) {
    waitUntil([] { return false; }, span);
}

// A port on which nothing listens (bound and released at once).
inline quint16 freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Whether this machine has the IPv6 loopback address ::1, which a container may lack.
inline bool hasIpv6Loopback() {
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Whether a TCP connection to `address` (an IPv4 or IPv6 literal) at `port` is taken; closed at
// once. Over loopback a refusal comes at once, so the wait is only a bound.
inline bool connectsTo(const char* address, quint16 port) {
    sockaddr_storage target{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&target);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&target);
    if (::inet_pton(AF_INET, address, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        return false;
    }
    const int fd = ::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&target), length) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        connected =
            ::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kWait).count())) == 1 &&
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    ::close(fd);
    return connected;
}

// A TCP client over plain sockets whose bytes are collected by a thread of its own.
class RawPeer {
public:
    struct Chunk {
        Clock::time_point at;
        std::string bytes;
    };
    enum class Reading { Now, Later };

    // `receiveBuffer` > 0 fixes the kernel's receive buffer, so that a peer that does not read
    // stalls the sender early.
    explicit RawPeer(quint16 port, Reading reading = Reading::Now, int receiveBuffer = 0) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (reading == Reading::Now)
            startReading();
    }
    ~RawPeer() {
        stopReading();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool connected() const { return m_connected; }
    // For a test that reads in a way of its own; only while this peer does not read.
    int descriptor() const { return m_fd; }

    void startReading() {
        if (!m_reader.joinable())
            m_reader = std::thread([this] { readLoop(); });
    }

    // Sends everything, running the event loop while the socket cannot take more.
    bool send(std::string_view bytes) {
        const auto deadline = Clock::now() + kWait;
        while (!bytes.empty()) {
            const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (Clock::now() > deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // An orderly close.
    void close() {
        stopReading();
        ::close(std::exchange(m_fd, -1));
    }
    // A close that the server sees as a reset.
    void reset() {
        stopReading();
        const linger abortive{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        ::close(std::exchange(m_fd, -1));
    }

    std::string received() const {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    std::vector<Chunk> chunks() const {
        std::lock_guard lock(m_mutex);
        return m_chunks;
    }
    // When the byte at `offset` arrived.
    std::optional<Clock::time_point> arrivalOf(std::size_t offset) const {
        std::lock_guard lock(m_mutex);
        std::size_t end = 0;
        for (const Chunk& chunk : m_chunks) {
            end += chunk.bytes.size();
            if (offset < end)
                return chunk.at;
        }
        return std::nullopt;
    }
    bool closedByServer() const { return m_closed; }

    bool waitForReceived(const std::string& expected, Clock::duration limit = kWait) const {
        return waitUntil([&] { return received() == expected; }, limit);
    }
    bool waitForSize(std::size_t size, Clock::duration limit = kWait) const {
        return waitUntil([&] { return received().size() >= size; }, limit);
    }

private:
    void readLoop() {
        std::vector<char> buffer(1 << 16);
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                m_closed = true;
                return;
            }
            std::lock_guard lock(m_mutex);
            m_received.append(buffer.data(), static_cast<std::size_t>(n));
            m_chunks.push_back(
                {Clock::now(), std::string(buffer.data(), static_cast<std::size_t>(n))});
        }
    }
    void stopReading() {
        m_stop = true;
        if (m_reader.joinable())
            m_reader.join();
    }

    int m_fd = -1;
    bool m_connected = false;
    std::thread m_reader;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closed{false};
    mutable std::mutex m_mutex;
    std::string m_received;
    std::vector<Chunk> m_chunks;
};

// The chat lines in what a raw peer received, as a station would read them.
inline std::vector<std::string> chatLinesIn(const std::string& received) {
    MessageFramer framer;
    FramedReads reads = framer.take(received);
    FramedReads rest = framer.finish();
    reads.messages.insert(reads.messages.end(), rest.messages.begin(), rest.messages.end());
    std::vector<std::string> lines;
    for (const FramedMessage& message : reads.messages) {
        if (message.command == "Message")
            lines.push_back(message.argument);
    }
    return lines;
}

inline bool holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A whole station on the Qt socket layer, on the thread that creates it.
using TestStation = QtStation<fakes::RecordingAlerts>;

// A station with an event loop of its own, so that the pauses of a server on the test thread
// do not hold up its reads. Everything it holds is touched only through run().
class StationThread {
public:
    // Runs `f` on the station's thread and waits for it.
    template <typename F> auto run(F&& f) {
        using R = decltype(f());
        if constexpr (std::is_void_v<R>) {
            QMetaObject::invokeMethod(m_context, std::forward<F>(f), Qt::BlockingQueuedConnection);
        } else {
            R result{};
            QMetaObject::invokeMethod(
                m_context, [&] { result = f(); }, Qt::BlockingQueuedConnection);
            return result;
        }
    }
    template <typename F> auto with(F&& f) {
        return run([&] { return f(*m_station); });
    }

    StationThread() {
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
        run([this] { m_station = std::make_unique<TestStation>(); });
    }
    ~StationThread() {
        run([this] { m_station.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    StationThread(const StationThread&) = delete;
    StationThread& operator=(const StationThread&) = delete;

    std::vector<std::string> users() {
        return with([](TestStation& s) { return s.state().userList().rows(); });
    }
    std::vector<std::string> chatLog() {
        return with([](TestStation& s) { return s.state().chatLog(); });
    }
    int gmIndex() {
        return with([](TestStation& s) { return s.state().gmIndex(); });
    }
    bool gmRights() {
        return with([](TestStation& s) { return s.state().gmRights(); });
    }
    StationMode mode() {
        return with([](TestStation& s) { return s.state().mode(); });
    }

private:
    QThread m_thread;
    QObject* m_context = new QObject;
    std::unique_ptr<TestStation> m_station;
};

// The headless program as a child process; its standard output taken line by line.
class HeadlessProcess {
public:
    // `variables` are set besides the test's own environment.
    explicit HeadlessProcess(const QStringList& arguments,
                             const QProcessEnvironment& variables = {}) {
        // The default log folder lies in a data folder of the test's own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(variables);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome.path());
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QStringLiteral(TABLELINK_BINARY));
        m_process.setArguments(arguments);
        m_process.start();
        m_process.waitForStarted(kWaitMs);
    }
    ~HeadlessProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }

    void write(const std::string& text) {
        m_process.write(text.data(), static_cast<qint64>(text.size()));
        m_process.waitForBytesWritten(kWaitMs);
    }
    void closeInput() { m_process.closeWriteChannel(); }

    const QStringList& lines() {
        m_buffer += m_process.readAllStandardOutput();
        for (qsizetype end; (end = m_buffer.indexOf('\n')) >= 0;) {
            m_lines.append(QString::fromUtf8(m_buffer.left(end)));
            m_buffer.remove(0, end + 1);
        }
        return m_lines;
    }
    // Every line parsed as one JSON object; a line that is not one is an empty object.
    std::vector<QJsonObject> events() {
        std::vector<QJsonObject> result;
        for (const QString& line : lines())
            result.push_back(QJsonDocument::fromJson(line.toUtf8()).object());
        return result;
    }
    bool waitForLines(qsizetype count) {
        return waitUntil([&] { return lines().size() >= count; });
    }
    // Waits for an event that `match` accepts among those from index `from` on; its index.
    qsizetype waitForEvent(const std::function<bool(const QJsonObject&)>& match,
                           qsizetype from = 0) {
        qsizetype found = -1;
        waitUntil([&] {
            const auto all = events();
            for (auto i = static_cast<std::size_t>(from); i < all.size(); ++i) {
                if (match(all[i])) {
                    found = static_cast<qsizetype>(i);
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    bool waitForExit() {
        return waitUntil([&] { return m_process.state() == QProcess::NotRunning; });
    }
    int exitCode() const { return m_process.exitCode(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    QString standardError() { return QString::fromUtf8(m_process.readAllStandardError()); }
    // What the process takes for the user's data folder.
    QString dataHome() const { return m_dataHome.path(); }
    qint64 processId() const { return m_process.processId(); }

private:
    QTemporaryDir m_dataHome;
    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
};

inline bool isEvent(const QJsonObject& event, const char* name) {
    return event.value("event").toString() == QLatin1String(name);
}

} // namespace tablelink::test
