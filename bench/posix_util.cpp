/*
 * Small Linux helpers for the benchmark: a monotonic clock, loopback TCP sockets, and process
 * figures read from /proc. Sockets come from connectLoopback in non-blocking mode;
 * connectLoopbackWait adds the wait for the handshake, and sendAll copes with a full send buffer
 * by polling. Failed socket setup throws through throwErrno, while a failed handshake, send or
 * /proc lookup is reported in the return value.
 */
#include "posix_util.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace tablelink::bench {

std::int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void throwErrno(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

static sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

std::uint16_t freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throwErrno("socket");
    // Port 0 lets the kernel pick an unused port, and getsockname reads the choice back into addr.
    sockaddr_in addr = loopback(0);
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        throwErrno("bind");
    }
    close(fd);
    return ntohs(addr.sin_port);
}

int connectLoopback(std::uint16_t port, int receiveBuffer, int sourceHost) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throwErrno("socket");
    // Set before connect, because the window scale is agreed in the handshake.
    if (receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const int one = 1;
    // Turns off Nagle's algorithm, which could hold back small writes and distort measured
    // latencies.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (sourceHost > 0) {
        sockaddr_in source = loopback(0);
        // sourceHost fills the low 24 bits under network 127, so different values make connections
        // come from different loopback hosts. Source port 0 leaves the port to the kernel.
        source.sin_addr.s_addr = htonl((127u << 24) | static_cast<std::uint32_t>(sourceHost));
        if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            close(fd);
            throwErrno("bind");
        }
    }
    sockaddr_in addr = loopback(port);
    // EINPROGRESS is the normal result on a non-blocking socket; the caller must wait for
    // writability before the connection is usable.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
        close(fd);
        throwErrno("connect");
    }
    return fd;
}

int connectLoopbackWait(std::uint16_t port, int timeoutMs, int receiveBuffer, int sourceHost) {
    const int fd = connectLoopback(port, receiveBuffer, sourceHost);
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    // A refused connection also makes the socket writable, so only SO_ERROR tells success from
    // failure. Timeout and refusal both close the socket and return -1, whereas errors inside
    // connectLoopback still throw.
    if (poll(&p, 1, timeoutMs) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 ||
        err != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The timeout applies to each wait, not to the whole transfer, so a slow but steady reader can
// take longer. On false, part of the data may already have gone out.
bool sendAll(int fd, const char* data, std::size_t size, int timeoutMs) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, timeoutMs) != 1)
            return false;
    }
    return true;
}

void closeWithReset(int fd) {
    // Lingering for zero seconds makes close drop unsent data and send a reset instead of the
    // orderly shutdown.
    const linger lg{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    close(fd);
}

long residentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kib = -1;
            in >> kib;
            return kib;
        }
        // Skips the rest of the line, so that the next word read is again a key. Without a VmRSS
        // line, as when the process is gone, the result is -1.
        in.ignore(1 << 20, '\n');
    }
    return -1;
}

double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold blanks.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Skipping the parenthesis and the blank lands on field 3, hence the count from 3. Fields 14
    // and 15 are user and system ticks: 250 and 50 at 100 ticks per second give 3.0.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

} // namespace tablelink::bench
