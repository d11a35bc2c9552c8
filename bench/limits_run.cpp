#include "limits_run.h"

#include "child_process.h"
#include "posix_util.h"
#include "relay_rig.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tablelink::bench {

namespace {

constexpr long MiB = 1024; // in KiB, as VmRSS is
// What one hostile peer may add to the server's memory beyond the same traffic without it: far
// less than it sends, and not growing with it.
constexpr long OpenQuoteBoundKiB = 32 * MiB;
constexpr long NeverReadsBoundKiB = 8 * MiB;
constexpr std::size_t AttackBytes = std::size_t(1) << 30;

// Samples the server's resident memory in the background and keeps the peak.
class RssSampler {
public:
    explicit RssSampler(pid_t pid) : m_pid(pid), m_thread([this] { loop(); }) {}
    ~RssSampler() {
        m_stop = true;
        m_thread.join();
    }
    long peak() const { return m_peak.load(); }

private:
    void loop() {
        while (!m_stop) {
            m_peak = std::max(m_peak.load(), residentKiB(m_pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    pid_t m_pid;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_peak{0};
    std::thread m_thread;
};

// A connection without a row that reads everything and watches for a departure notice.
class Observer {
public:
    explicit Observer(std::uint16_t port)
        : m_fd(connectLoopbackWait(port, 5000)), m_thread([this] { loop(); }) {}
    ~Observer() {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    bool sawDeparture() const { return m_departure.load(); }

private:
    void loop() {
        std::string tail;
        char buf[65536];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 20) != 1)
                continue;
            const ssize_t n = recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            tail.append(buf, std::size_t(n));
            if (tail.find("Disconnect,") != std::string::npos)
                m_departure = true;
            tail.erase(0, tail.size() > 16 ? tail.size() - 16 : 0);
        }
    }
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_departure{false};
    std::thread m_thread;
};

bool report(bool ok, const std::string& what) {
    std::printf("  %-4s %s\n", ok ? "ok" : "FAIL", what.c_str());
    return ok;
}

std::string figures(const CaseResult& r) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "%llu lines, %llu of %llu deliveries, p99 %lld us, max %lld us, %llu closed",
                  (unsigned long long)r.sent, (unsigned long long)r.delivered,
                  (unsigned long long)r.expected, (long long)(r.latency.quantileNs(0.99) / 1000),
                  (long long)(r.latency.maxNs() / 1000), (unsigned long long)r.closed);
    return buf;
}

// Many connections at once: all join, all chat.
bool manyConnections(std::uint16_t port, pid_t pid, int clients) {
    RelayRig rig(Protocol::Station, port, clients, 4);
    const double join = rig.join(30 + clients * 0.5);
    CaseSpec chat;
    chat.senders = clients;
    chat.ratePerSender = 0.2;
    chat.sendSeconds = 10;
    const CaseResult r = rig.run(chat, pid);
    std::printf("%d connections: joined in %.1f s; chat: %s\n", clients, join, figures(r).c_str());
    return report(r.lost() == 0 && r.closed == 0 && r.outOfOrder == 0,
                  "every line reached every connection, none was closed");
}

// A peer that opens a quoted row and never closes it, while others chat.
bool endlessQuote(std::uint16_t port, pid_t pid) {
    RelayRig rig(Protocol::Station, port, 20, 2);
    rig.join(30);
    CaseSpec chat;
    chat.senders = 20;
    chat.sendSeconds = 5;
    rig.run(chat, pid); // the same chat without the attacker, so that "before" is warm
    const long before = residentKiB(pid);
    RssSampler sampler(pid);
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> sent{0};
    std::thread attacker([&] {
        const int fd = connectLoopbackWait(port, 5000);
        std::string chunk = "Message,\"";
        chunk.resize(64 * 1024, 'x');
        while (!stop && sent < AttackBytes && sendAll(fd, chunk.data(), chunk.size(), 100)) {
            sent += chunk.size();
            chunk.assign(64 * 1024, 'x');
        }
        close(fd);
    });
    const CaseResult r = rig.run(chat, pid);
    stop = true;
    attacker.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long after = residentKiB(pid);
    std::printf("endless open quote: %zu MiB sent; server RSS %ld KiB before, peak %ld, after "
                "%ld; chat meanwhile: %s\n",
                sent.load() >> 20, before, sampler.peak(), after, figures(r).c_str());
    const long growth = sampler.peak() - before;
    bool ok = report(growth < OpenQuoteBoundKiB && growth < long(sent.load() >> 11),
                     "the server's peak memory grew by less than 32 MiB and half of what was sent");
    ok &= report(r.lost() == 0 && r.closed == 0, "the others' chat went on undisturbed");
    return ok;
}

// A peer that joins and never reads, while others flood long lines.
bool neverReads(std::uint16_t port, pid_t pid) {
    RelayRig rig(Protocol::Station, port, 20, 2);
    rig.join(30);
    CaseSpec flood;
    flood.flood = true;
    flood.senders = 5;
    flood.window = 16;
    flood.lineBytes = 4000;
    flood.sendSeconds = 6;
    // A fixed count, so that both runs add the same lines to the server's chat log.
    flood.maxPerSender = 3000;
    // What the traffic itself costs the server, measured without the stuck peer once the heap
    // has settled: a first flood leaves it as it will be for the next.
    rig.run(flood, pid);
    long before = residentKiB(pid);
    long control = 0;
    {
        RssSampler sampler(pid);
        rig.run(flood, pid);
        control = sampler.peak() - before;
    }
    Observer observer(port);
    // A small receive buffer, set before connecting, so that the server's output backs up soon.
    const int fd = connectLoopbackWait(port, 5000, 4096);
    const std::string join = "AddUser,sink";
    sendAll(fd, join.data(), join.size(), 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    before = residentKiB(pid);
    RssSampler sampler(pid);
    const CaseResult r = rig.run(flood, pid);
    const long growth = sampler.peak() - before;
    std::printf("never-reading peer: the server's memory grew by %ld KiB in a flood without it, "
                "by %ld KiB in the same flood with it; flood of 4000-byte lines meanwhile: %s\n",
                control, growth, figures(r).c_str());
    bool ok = report(observer.sawDeparture(), "the peer was cut off and its departure announced");
    ok &= report(growth - control < NeverReadsBoundKiB,
                 "the server's memory grew by at most 8 MiB more than in the flood without it");
    ok &= report(r.lost() == 0 && r.closed == 0, "the others' flood went on undisturbed");
    close(fd);
    return ok;
}

// Each case on a server of its own, so that what one leaves in the heap does not blur the
// memory figures of the next.
bool onOwnServer(const std::string& tablelink,
                 const std::function<bool(std::uint16_t, pid_t)>& run) {
    // 500 participants and an observer that never joins: what is measured here are the bounds
    // that stay without limits.
    ChildProcess server(
        {tablelink, "serve", "--port", "0", "--name", "srv", "--json", "--no-log", "--no-limits"});
    const std::uint16_t port = server.waitServerPort(10000);
    if (port == 0)
        throw std::runtime_error("tablelink did not report a listening port");
    bool ok = run(port, server.pid());
    ok &= report(server.running(), "the server is still running");
    server.stop("/quit", 5000);
    return ok;
}

} // namespace

int runLimits(const std::string& tablelink, int clients) {
    bool ok = onOwnServer(tablelink, [clients](std::uint16_t port, pid_t pid) {
        return manyConnections(port, pid, clients);
    });
    ok &= onOwnServer(tablelink, endlessQuote);
    ok &= onOwnServer(tablelink, neverReads);
    std::printf("%s\n", ok ? "limits held" : "LIMITS FAILED");
    return ok ? 0 : 1;
}

} // namespace tablelink::bench
