/*
 * Drives one relay from the client side. join() connects the clients and waits until the relay
 * serves them together; run() then deals them out to worker threads and adds up what these
 * measured. Outside a case the sockets are read by pollOnce() on the calling thread, which must
 * not overlap with the workers, so run() joins them before quiesce() reads again. Clients,
 * connections and sequence numbers live on from case to case, and join() has to come before the
 * first run().
 */
#include "relay_rig.h"

#include "chat_line.h"
#include "posix_util.h"
#include "relay_worker.h"
#include "rig_client.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tablelink::bench {

namespace {

// What the join phase needs from the stream: participant lists and sync lines.
struct JoinSink : StreamParser::Sink {
    // Set before each feed, so that the callbacks know whose stream they are reading. One sink
    // serves the clients in turn.
    RigClient* client = nullptr;
    std::uint64_t* lines = nullptr;
    void chatLine(std::string_view line) override {
        ++*lines;
        const auto at = line.find(" : sync ");
        // The text " : sync " is 8 characters long, so the number begins at at + 8.
        if (at != std::string_view::npos)
            client->syncSeen = std::atoi(std::string(line.substr(at + 8)).c_str());
    }
    void userList(std::string_view commaText) override {
        // The benchmark's names hold no blank, comma or quote, so rows are split by commas.
        client->userRows = int(std::count(commaText.begin(), commaText.end(), ',')) + 1;
    }
};

std::int64_t secondsNs(double s) {
    return std::int64_t(s * 1e9);
}

} // namespace

// There are no more threads than clients, and at least one: 4 threads for 2 clients become 2.
// Every client keeps one expected sequence number per possible sender, hence the length of
// nextExpected.
RelayRig::RelayRig(Protocol protocol, std::uint16_t port, int clients, int threads)
    : m_protocol(protocol), m_port(port), m_threads(std::max(1, std::min(threads, clients))) {
    for (int i = 0; i < clients; ++i) {
        m_clients.push_back(std::make_unique<RigClient>(i, protocol));
        m_clients.back()->nextExpected.assign(std::size_t(clients), 0);
    }
}

RelayRig::~RelayRig() {
    for (auto& c : m_clients)
        if (c->fd >= 0)
            close(c->fd);
}

void RelayRig::pollOnce(int timeoutMs) {
    std::vector<pollfd> fds;
    std::vector<RigClient*> owners;
    for (auto& c : m_clients) {
        if (c->fd < 0)
            continue;
        // POLLOUT is asked for just while bytes wait. An idle socket is nearly always writable, so
        // asking without need would make poll() return at once and the waiting loops spin.
        fds.push_back({c->fd, short(POLLIN | (c->pending.empty() ? 0 : POLLOUT)), 0});
        owners.push_back(c.get());
    }
    // A timeout and an interrupted call are treated alike, because the callers loop against their
    // own deadlines.
    if (poll(fds.data(), fds.size(), timeoutMs) <= 0)
        return;
    static std::vector<char> buf(256 * 1024);
    JoinSink sink;
    sink.lines = &m_joinLines;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        RigClient& c = *owners[i];
        if (fds[i].revents & POLLOUT) {
            const ssize_t n = send(c.fd, c.pending.data(), c.pending.size(), MSG_NOSIGNAL);
            if (n > 0)
                c.pending.erase(0, std::size_t(n));
        }
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = recv(c.fd, buf.data(), buf.size(), 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                throw std::runtime_error("the relay closed client " + clientName(c.id) +
                                         " while it joined");
            if (n > 0) {
                sink.client = &c;
                c.parser.feed(buf.data(), std::size_t(n), sink);
            }
        }
    }
}

double RelayRig::join(double timeoutSeconds) {
    const std::int64_t start = monotonicNs();
    const std::int64_t deadline = start + secondsNs(timeoutSeconds);
    const int n = clients();
    // The station pauses after each join; connections beyond its small listen backlog would
    // wait for a SYN retry, so only a few joins are kept under way at a time.
    const int ahead = m_protocol == Protocol::Station ? 4 : 64;
    int next = 0;
    // For the station this is the longest list seen by any client, less the one row that is not a
    // client of the rig. With 7 clients started and a list of 4 rows, 3 have joined and 4 are
    // under way, so the next one waits. For a line relay the difference to next is 0, so
    // connecting goes on without a pause.
    auto joined = [&] {
        int rows = 0;
        for (auto& c : m_clients)
            rows = std::max(rows, c->userRows);
        return m_protocol == Protocol::Station ? rows - 1 : next;
    };
    while (next < n) {
        if (monotonicNs() > deadline)
            throw std::runtime_error("joining timed out at " + std::to_string(next) + " clients");
        if (next - joined() < ahead) {
            RigClient& c = *m_clients[std::size_t(next)];
            c.fd = connectLoopbackWait(m_port, 5000);
            if (c.fd < 0)
                throw std::runtime_error("cannot connect client " + clientName(c.id));
            // This is queued here and sent by pollOnce() once the socket is writable.
            if (m_protocol == Protocol::Station)
                c.pending = "AddUser," + clientName(c.id);
            ++next;
            pollOnce(0);
        } else {
            pollOnce(5);
        }
    }
    if (m_protocol == Protocol::Lines) {
        syncLines(deadline);
    } else {
        for (;;) {
            // Every client must have seen the complete list, not just the one that joined last.
            const bool all = std::all_of(m_clients.begin(), m_clients.end(),
                                         [n](auto& c) { return c->userRows >= n + 1; });
            if (all)
                break;
            if (monotonicNs() > deadline)
                throw std::runtime_error("not every client saw the full participant list");
            pollOnce(5);
        }
    }
    // Taken before the settling time below, which therefore does not count as joining.
    const double seconds = double(monotonicNs() - start) / 1e9;
    // The station pauses before it announces the game master after the last join: let that
    // pass, so that no case starts inside the pause.
    const std::int64_t settle = monotonicNs() + 300'000'000;
    while (monotonicNs() < settle)
        pollOnce(5);
    return seconds;
}

// A line relay accepts without telling anybody; a line that reaches every other client shows
// that all of them are connected through it.
void RelayRig::syncLines(double deadlineNs) {
    RigClient& first = *m_clients.front();
    for (int k = 0;; ++k) {
        // Each round has its own number, so a late answer to an earlier round cannot complete this
        // one. The sender is left out of the test, since a relay need not return its line to it.
        first.pending += clientName(0) + " : sync " + std::to_string(k) + "\n";
        const std::int64_t retry = monotonicNs() + 200'000'000;
        while (monotonicNs() < retry) {
            pollOnce(5);
            const bool all = std::all_of(m_clients.begin() + 1, m_clients.end(),
                                         [k](auto& c) { return c->syncSeen == k; });
            if (all)
                return;
        }
        if (monotonicNs() > deadlineNs)
            throw std::runtime_error("the line relay did not connect every client");
    }
}

CaseResult RelayRig::run(const CaseSpec& plan, int relayPid) {
    CaseShared shared;
    shared.protocol = m_protocol;
    shared.clients = clients();
    shared.threads = m_threads;
    shared.senders = std::vector<SenderShared>(std::size_t(clients()));
    for (int i = 0; i < clients(); ++i) {
        // Sequence numbers run on across cases, and base is the first one of this case, by which
        // the workers recognise leftovers. The owner must match the way clients are dealt out
        // below: with 4 threads client 6 belongs to thread 2, which gets clients 2, 6, 10 and so
        // on.
        shared.senders[std::size_t(i)].base = m_clients[std::size_t(i)]->nextSeq;
        shared.senders[std::size_t(i)].owner = i % m_threads;
    }
    for (int t = 0; t < m_threads; ++t)
        shared.wakeFds.push_back(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    // The 20 ms ahead give the threads time to start and register their sockets before the first
    // line is due.
    shared.startNs = monotonicNs() + 20'000'000;
    shared.sendEndNs = shared.startNs + secondsNs(plan.sendSeconds);
    shared.deadlineNs = shared.sendEndNs + secondsNs(plan.drainSeconds);
    shared.stallNs = secondsNs(plan.stallSeconds);

    std::vector<std::unique_ptr<RelayWorker>> workers;
    for (int t = 0; t < m_threads; ++t) {
        std::vector<RigClient*> mine;
        for (int i = t; i < clients(); i += m_threads)
            mine.push_back(m_clients[std::size_t(i)].get());
        workers.push_back(std::make_unique<RelayWorker>(t, std::move(mine), plan, shared));
    }
    const double cpuBefore = relayPid > 0 ? cpuSeconds(relayPid) : -1;
    std::vector<std::thread> threads;
    for (auto& w : workers)
        threads.emplace_back([&w] { w->run(); });
    for (auto& t : threads)
        t.join();
    // Until the last thread has ended, a worker may still write to the descriptor of another one.
    for (int fd : shared.wakeFds)
        close(fd);

    CaseResult total;
    std::int64_t first = 0, last = 0;
    for (auto& w : workers) {
        const CaseResult& r = w->result;
        total.delivered += r.delivered;
        total.outOfOrder += r.outOfOrder;
        total.echoes += r.echoes;
        total.closed += r.closed;
        total.latency.merge(r.latency);
        total.echoLatency.merge(r.echoLatency);
        // A value of 0 means that this worker sent nothing, so it must not win as the earliest
        // time.
        if (w->firstSendNs != 0 && (first == 0 || w->firstSendNs < first))
            first = w->firstSendNs;
        last = std::max(last, w->lastDeliveryNs);
    }
    total.sent = shared.sent.load();
    // For example, 100 lines among 10 clients should make 900 deliveries, echoes not included.
    total.expected = total.sent * std::uint64_t(clients() - 1);
    total.seconds = last > first ? double(last - first) / 1e9 : 0;
    // Read before quiesce(), so that the relay's work on late lines is not charged to the case.
    if (relayPid > 0)
        total.relayCpuSeconds = cpuSeconds(relayPid) - cpuBefore;
    total.late = quiesce(10);
    return total;
}

// Reads until the relay has been silent for a moment, so that a case that overloaded it does
// not spill into the next. Returns the chat lines that arrived meanwhile.
std::uint64_t RelayRig::quiesce(double maxSeconds) {
    const std::int64_t end = monotonicNs() + secondsNs(maxSeconds);
    std::uint64_t lines = 0;
    std::int64_t quietSince = monotonicNs();
    // JoinSink counts into m_joinLines, so a change across pollOnce() means that chat lines came
    // in. Each such change restarts the 300 ms of silence, and maxSeconds bounds the whole wait.
    while (monotonicNs() < end && monotonicNs() - quietSince < 300'000'000) {
        const std::uint64_t before = m_joinLines;
        pollOnce(10);
        if (m_joinLines != before) {
            lines += m_joinLines - before;
            quietSince = monotonicNs();
        }
    }
    return lines;
}

} // namespace tablelink::bench
