/*
 * Starts a station as a child process, connects simulated clients to it and drives them all from
 * one epoll loop on a single thread. run() sets the phases: staggered joins, a warm-up cycle, a
 * measured cycle and a drain. Each phase calls step(), which sends due lines, reconnects or drops
 * churners and passes received bytes to each client's parser. The parser calls back into
 * chatLine() and userList(), which update the client in m_current and the shared result. Client 0
 * doubles as the probe, and its echoes time the server's answers.
 */
#include "soak_run.h"

#include "chat_line.h"
#include "child_process.h"
#include "posix_util.h"
#include "stream_parser.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tablelink::bench {

namespace {

// Times here are monotonic nanoseconds; this is one millisecond.
constexpr std::int64_t Ms = 1'000'000;

// Goes from Off to Joining in connectClient(), to Joined once a participant list names it, and
// back to Off in dropClient(). While connected, epoll holds a pointer to it, so it must not move
// in memory.
struct SoakClient {
    enum class State { Off, Joining, Joined };
    int id = 0;
    bool stayer = true;
    int fd = -1;
    std::unique_ptr<StreamParser> parser;
    std::string pending;
    bool wantWrite = false;
    State state = State::Off;
    // Read for churners only; a stayer that loses its connection is not reconnected.
    std::int64_t rejoinAtNs = 0;
    std::int64_t nextSendNs = 0;
    // Keeps counting across rejoins, since dropClient() leaves it alone.
    std::uint32_t nextSeq = 0;
    std::vector<std::uint32_t> nextExpected; // per sender, stayers only
    std::uint64_t echoes = 0;
    std::uint64_t messages = 0; // every chat line received
    int userRows = 0;
};

// The parser's callbacks do not say which client the bytes belong to, so receive() sets m_current
// before each feed and the callbacks rely on it.
class Soak : private StreamParser::Sink {
public:
    explicit Soak(const SoakConfig& config) : m_config(config), m_random(config.seed) {}
    SoakResult run();

private:
    void chatLine(std::string_view line) override;
    void userList(std::string_view commaText) override;
    void connectClient(SoakClient& c);
    void dropClient(SoakClient& c, bool reset);
    void watch(SoakClient& c, bool write);
    void flush(SoakClient& c);
    void receive(SoakClient& c);
    void step(std::int64_t until, bool churn, bool chat);
    void sendDue(std::int64_t now);
    void rejoinDue(std::int64_t now);
    void departDue(std::int64_t now);
    bool allJoined() const;
    void waitAllJoined(double seconds, bool chat);
    // Keeps the first reason, as later ones are often its consequences. It does not stop the run.
    void fail(const std::string& why) {
        if (m_result.failure.empty())
            m_result.failure = why;
    }

    // Held by reference, so the config must outlive this object.
    const SoakConfig& m_config;
    std::mt19937 m_random;
    std::vector<SoakClient> m_clients;
    int m_stayers = 0;
    int m_epoll = -1;
    std::uint16_t m_port = 0;
    std::int64_t m_nextChurnNs = 0;
    // Refreshed by step() before the timers and again after the wait; the callbacks use it as the
    // arrival time.
    std::int64_t m_now = 0;
    SoakClient* m_current = nullptr;
    std::deque<std::int64_t> m_probeSent; // send times of the probe's lines not yet back
    SoakResult m_result;
};

// Both ends are included.
std::int64_t uniformNs(std::mt19937& random, std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
}

// Only queues the join command; step() flushes it once the socket is writable. wantWrite has to
// match the EPOLLOUT registered here, or watch() would skip a change it needs to make. The new
// parser drops any partial row of the previous connection.
void Soak::connectClient(SoakClient& c) {
    c.fd = connectLoopback(m_port);
    c.parser = std::make_unique<StreamParser>(Protocol::Station);
    c.pending = "AddUser," + clientName(c.id);
    c.state = SoakClient::State::Joining;
    c.userRows = 0;
    c.wantWrite = true;
    epoll_event ev{EPOLLIN | EPOLLOUT, {.ptr = &c}};
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, c.fd, &ev);
}

// Unsent bytes are discarded, but sequence numbers and counters survive for the next connection.
// The descriptor leaves epoll before it is closed, while its number is still valid.
void Soak::dropClient(SoakClient& c, bool reset) {
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    if (reset)
        closeWithReset(c.fd);
    else
        close(c.fd);
    c.fd = -1;
    c.pending.clear();
    c.state = SoakClient::State::Off;
}

// EPOLLOUT is level-triggered: left on with nothing to send, it would wake each wait at once. It
// is therefore watched only while bytes are pending.
void Soak::watch(SoakClient& c, bool write) {
    if (c.wantWrite == write)
        return;
    c.wantWrite = write;
    epoll_event ev{EPOLLIN | (write ? EPOLLOUT : 0u), {.ptr = &c}};
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, c.fd, &ev);
}

// Sends until the queue is empty or the socket takes no more. If 30 of 50 bytes go out, the other
// 20 stay in pending and EPOLLOUT resumes them later.
void Soak::flush(SoakClient& c) {
    while (!c.pending.empty()) {
        const ssize_t n = send(c.fd, c.pending.data(), c.pending.size(), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        c.pending.erase(0, std::size_t(n));
    }
    watch(c, !c.pending.empty());
}

// Reads once per event; epoll reports the socket again if more is waiting. The static buffer can
// serve every client because the bytes are parsed before the next read.
void Soak::receive(SoakClient& c) {
    static std::vector<char> buf(256 * 1024);
    const ssize_t n = recv(c.fd, buf.data(), buf.size(), 0);
    if (n > 0) {
        m_current = &c;
        c.parser->feed(buf.data(), std::size_t(n), *this);
        return;
    }
    // Nothing to read yet is no error. A result of 0, the peer's close, goes on to the handling
    // below.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (c.state == SoakClient::State::Joining && !c.stayer) {
        // A connection attempt that failed: try again a little later.
        dropClient(c, false);
        c.rejoinAtNs = m_now + 200 * Ms;
        return;
    }
    // For a stayer, or a churner that had already joined, a close not started here fails the soak.
    fail("the server closed the connection of " + clientName(c.id));
    dropClient(c, false);
    if (!c.stayer)
        c.rejoinAtNs = m_now + 200 * Ms;
}

void Soak::userList(std::string_view commaText) {
    SoakClient& c = *m_current;
    // Names are separated by commas, so two commas mean three rows.
    c.userRows = int(std::count(commaText.begin(), commaText.end(), ',')) + 1;
    // The added commas make the search match whole names: `,ab,` is not found in `,abc,`.
    const std::string all = "," + std::string(commaText) + ",";
    if (c.state == SoakClient::State::Joining &&
        all.find("," + clientName(c.id) + ",") != std::string::npos) {
        c.state = SoakClient::State::Joined;
        // joinSeconds stays 0 until the first round of joins is over, so those joins do not count
        // as rejoins.
        if (!c.stayer && m_result.joinSeconds > 0)
            ++m_result.rejoins;
    }
}

// Counts the line first, whoever sent it, then sorts it by its stamp: an echo to its own sender, a
// delivery between stayers, or neither.
void Soak::chatLine(std::string_view line) {
    SoakClient& c = *m_current;
    ++c.messages;
    ChatStamp stamp;
    if (!parseChatLine(line, stamp) || stamp.sender < 0 || stamp.sender >= int(m_clients.size()))
        return;
    if (stamp.sender == c.id) {
        ++c.echoes;
        if (c.id == 0) {
            m_result.probeMaxSeconds =
                std::max(m_result.probeMaxSeconds, double(m_now - stamp.sentNs) / 1e9);
            if (!m_probeSent.empty())
                m_probeSent.pop_front();
        }
        return;
    }
    // Churners miss lines while they are away, so order and delivery are checked only where both
    // ends stay.
    if (!c.stayer || !m_clients[std::size_t(stamp.sender)].stayer)
        return;
    std::uint32_t& expected = c.nextExpected[std::size_t(stamp.sender)];
    // A gap counts once: when 5 is expected and 7 arrives, one error is added and 8 is expected
    // next.
    if (stamp.seq != expected)
        ++m_result.outOfOrder;
    expected = stamp.seq + 1;
    ++m_result.delivered;
}

void Soak::sendDue(std::int64_t now) {
    const auto period = std::int64_t(1e9 / m_config.linesPerSecond);
    const auto probePeriod = std::int64_t(1e9 * m_config.probeIntervalSeconds);
    for (SoakClient& c : m_clients) {
        if (c.state != SoakClient::State::Joined || now < c.nextSendNs)
            continue;
        // Limits catching up after a delay. Due at 1000 ms with a 200 ms period but reached at
        // 1500 ms, the client is next due at 1500, not 1200, so it sends one extra line at once
        // rather than a burst.
        c.nextSendNs = std::max(c.nextSendNs + (c.id == 0 ? probePeriod : period), now);
        const std::string line =
            formatChatLine(c.id, c.nextSeq++, monotonicNs(), m_config.lineBytes);
        // Counted when queued, so a line that never leaves the socket still shows up as lost.
        if (c.stayer)
            ++m_result.stayerLinesSent;
        if (c.id == 0) {
            m_probeSent.push_back(now);
            ++m_result.probes;
        }
        c.pending += stationMessage(line);
        flush(c);
    }
}

// The initial INT64_MAX holds churners back until run() has connected them for the first time.
void Soak::rejoinDue(std::int64_t now) {
    for (SoakClient& c : m_clients)
        if (!c.stayer && c.state == SoakClient::State::Off && now >= c.rejoinAtNs)
            connectClient(c);
}

void Soak::departDue(std::int64_t now) {
    if (now < m_nextChurnNs)
        return;
    const auto mean = std::int64_t(1e9 / m_config.churnPerSecond);
    // At 2 departures per second the mean is 500 ms, and each gap is drawn from 250 to 750 ms.
    m_nextChurnNs = now + uniformNs(m_random, mean / 2, mean * 3 / 2);
    std::vector<SoakClient*> joined;
    for (SoakClient& c : m_clients)
        if (!c.stayer && c.state == SoakClient::State::Joined)
            joined.push_back(&c);
    // With no churner joined this departure is skipped; the next is already scheduled.
    if (joined.empty())
        return;
    SoakClient& c = *joined[std::size_t(uniformNs(m_random, 0, std::int64_t(joined.size()) - 1))];
    const bool reset = uniformNs(m_random, 0, 1) == 0;
    ++(reset ? m_result.resets : m_result.leaves);
    dropClient(c, reset);
    c.rejoinAtNs = now + uniformNs(m_random, 100 * Ms, 1000 * Ms);
}

// Runs the loop until the given time. Timers are checked between waits of at most 2 ms, so sends
// and rejoins can be slightly late.
void Soak::step(std::int64_t until, bool churn, bool chat) {
    std::vector<epoll_event> events(512);
    for (;;) {
        m_now = monotonicNs();
        // The front is the oldest line still out, so checking it alone is enough.
        if (!m_probeSent.empty() &&
            m_now - m_probeSent.front() > std::int64_t(m_config.probeBoundSeconds * 1e9)) {
            m_result.probeTimedOut = true;
            fail("the probe's line did not come back in time");
        }
        if (m_now >= until)
            return;
        if (chat)
            sendDue(m_now);
        rejoinDue(m_now);
        if (churn)
            departDue(m_now);
        const int n = epoll_wait(m_epoll, events.data(), int(events.size()), 2);
        // The wait may have slept, and probe latency is measured against this time.
        m_now = monotonicNs();
        for (int i = 0; i < n; ++i) {
            auto& c = *static_cast<SoakClient*>(events[i].data.ptr);
            if (c.fd < 0)
                continue;
            if (events[i].events & EPOLLOUT)
                flush(c);
            // Errors and hang-ups also go to receive(), where recv reports them and the client is
            // dropped.
            if (c.fd >= 0 && (events[i].events & (EPOLLIN | EPOLLERR | EPOLLHUP)))
                receive(c);
        }
    }
}

bool Soak::allJoined() const {
    return std::all_of(m_clients.begin(), m_clients.end(),
                       [](const SoakClient& c) { return c.state == SoakClient::State::Joined; });
}

// Runs without churn, so the number of joined clients can catch up, in 20 ms slices that let it
// stop early.
void Soak::waitAllJoined(double seconds, bool chat) {
    const std::int64_t deadline = monotonicNs() + std::int64_t(seconds * 1e9);
    while (!allJoined() && monotonicNs() < deadline)
        step(monotonicNs() + 20 * Ms, false, chat);
    if (!allJoined())
        fail("not every client could join again");
}

SoakResult Soak::run() {
    // Port 0 lets the system pick a free port, which the server then reports.
    ChildProcess server({m_config.tablelink, "serve", "--port", "0", "--name", "srv", "--json",
                         "--no-log",
                         // The churn of a soak is far past the joins one address may make.
                         "--no-limits"});
    m_port = server.waitServerPort(10000);
    if (m_port == 0) {
        fail("the station did not report a listening port");
        return m_result;
    }
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    const int n = m_config.clients;
    // Rounds the churning share: 200 clients at 0.2 give 40 churners and 160 stayers. At least one
    // stays, so client 0, the probe, is never churned.
    m_stayers = std::max(1, n - int(double(n) * m_config.churnFraction + 0.5));
    m_result.stayers = m_stayers;
    // Sized once, before any connection, because epoll keeps pointers into this vector.
    m_clients.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        SoakClient& c = m_clients[std::size_t(i)];
        c.id = i;
        c.stayer = i < m_stayers;
        c.rejoinAtNs = INT64_MAX; // joined below, one after another
        if (c.stayer)
            c.nextExpected.assign(std::size_t(n), 0);
    }

    // Join everybody, a few at a time: the server pauses after each join.
    const std::int64_t joinStart = monotonicNs();
    for (SoakClient& c : m_clients) {
        auto joining = [this] {
            return std::count_if(m_clients.begin(), m_clients.end(), [](const SoakClient& k) {
                return k.state == SoakClient::State::Joining;
            });
        };
        const std::int64_t deadline = monotonicNs() + 10'000 * Ms;
        // Waits until fewer than four joins are open, so at most four overlap. After 10 s it goes
        // on regardless.
        while (joining() >= 4 && monotonicNs() < deadline)
            step(monotonicNs() + 5 * Ms, false, false);
        connectClient(c);
    }
    // The limit grows with the crowd: 200 clients get 120 s.
    waitAllJoined(20 + n * 0.5, false);
    m_result.joinSeconds = double(monotonicNs() - joinStart) / 1e9;
    const auto period = std::int64_t(1e9 / m_config.linesPerSecond);
    // Random first send times spread the clients over one period instead of having them all talk
    // at once.
    for (SoakClient& c : m_clients)
        c.nextSendNs = monotonicNs() + uniformNs(m_random, 0, period);
    if (m_config.verbose)
        std::fprintf(stderr, "soak: %d clients joined in %.1f s\n", n, m_result.joinSeconds);

    // Both memory readings follow the same sequence: churn, everyone back, one second of chat.
    // They therefore compare the server with the same number of clients.
    auto cycle = [&](double seconds) {
        m_nextChurnNs = monotonicNs();
        step(monotonicNs() + std::int64_t(seconds * 1e9), true, true);
        waitAllJoined(30, true);
        step(monotonicNs() + 1000 * Ms, false, true);
    };
    cycle(m_config.warmupSeconds);
    m_result.rssBeforeKiB = residentKiB(server.pid());
    const std::uint64_t logged = m_clients[0].messages;
    if (m_config.verbose)
        std::fprintf(stderr, "soak: warm, server RSS %ld KiB; churning for %.0f s\n",
                     m_result.rssBeforeKiB, m_config.seconds);
    cycle(m_config.seconds);
    m_result.rssAfterKiB = residentKiB(server.pid());
    m_result.chatLinesBetween = m_clients[0].messages - logged;

    // Stop talking and let everything under way arrive.
    m_result.expected = m_result.stayerLinesSent * std::uint64_t(m_stayers - 1);
    const std::int64_t drainEnd = monotonicNs() + 10'000 * Ms;
    while (m_result.delivered < m_result.expected && monotonicNs() < drainEnd)
        step(monotonicNs() + 20 * Ms, false, false);
    // Echoes are not part of delivered, so the last ones get a little more time.
    step(monotonicNs() + 200 * Ms, false, false);
    m_result.finalRows = m_clients[0].userRows;
    // Sequence numbers start at 0, so nextSeq equals the number of lines the client queued.
    for (const SoakClient& c : m_clients)
        if (c.stayer)
            m_result.echoesMissing += c.nextSeq - c.echoes;
    // Must be read before stop() below, which ends the server.
    m_result.serverAlive = server.running();
    for (SoakClient& c : m_clients)
        if (c.fd >= 0)
            dropClient(c, false);
    close(m_epoll);
    server.stop("/quit", 5000);
    return m_result;
}

} // namespace

SoakResult runSoak(const SoakConfig& config) {
    return Soak(config).run();
}

std::string describe(const SoakConfig& config, const SoakResult& r) {
    std::ostringstream out;
    // The rate is printed as an interval: 2 departures per second read as one every 0.5 s.
    out << "clients " << config.clients << ", of them staying " << r.stayers << ", churn every "
        << 1 / config.churnPerSecond << " s on average, " << config.seconds << " s after "
        << config.warmupSeconds << " s of warm-up\n"
        << "join of all clients: " << r.joinSeconds << " s\n"
        << "lines sent by stayers: " << r.stayerLinesSent << ", deliveries expected " << r.expected
        << ", delivered " << r.delivered << ", lost " << r.lost() << ", out of order "
        << r.outOfOrder << ", echoes missing " << r.echoesMissing << "\n"
        << "churn: " << r.resets << " resets, " << r.leaves << " leaves, " << r.rejoins
        << " rejoins\n"
        << "probe: " << r.probes << " lines, slowest back after " << r.probeMaxSeconds * 1000
        << " ms" << (r.probeTimedOut ? " (TIMED OUT)" : "") << "\n"
        << "participant rows at the end: " << r.finalRows << " (expected " << config.clients + 1
        << ")\n"
        << "server RSS before " << r.rssBeforeKiB << " KiB, after " << r.rssAfterKiB << " KiB ("
        << r.rssGrowth() * 100 << " %), chat lines logged in between " << r.chatLinesBetween << "\n"
        << "server alive at the end: " << (r.serverAlive ? "yes" : "NO") << "\n";
    if (!r.failure.empty())
        out << "failure: " << r.failure << "\n";
    return out.str();
}

} // namespace tablelink::bench
