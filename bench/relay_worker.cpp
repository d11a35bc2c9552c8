/*
 * Runs one thread's share of a case in a single loop: send what is due, publish the counts, test
 * for the end, then handle socket events. Received bytes go from receive() through the client's
 * parser to chatLine(), which classifies each line and, when flooding, counts it in the sender's
 * ring. The worker that owns the sender reads that ring in sendDue() to move its window on.
 * Clients and results belong to one worker, while CaseShared carries the counters and wake
 * descriptors that the threads share.
 */
#include "relay_worker.h"

#include "chat_line.h"
#include "posix_util.h"

#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tablelink::bench {

namespace {
constexpr std::size_t ReadBuffer = 256 * 1024;
// A flooding sender with more unsent bytes than this adds no further lines, which bounds the queue
// when the relay reads slowly.
constexpr std::size_t MaxPending = 64 * 1024;
} // namespace

RelayWorker::RelayWorker(int index, std::vector<RigClient*> clients, const CaseSpec& plan,
                         CaseShared& shared)
    : m_index(index), m_clients(std::move(clients)), m_plan(plan), m_shared(shared) {
    // At 10 lines per second the period is 100 ms, so with 10 senders client 3 begins 30 ms into
    // it.
    const auto period = std::int64_t(1e9 / plan.ratePerSender);
    for (RigClient* c : m_clients) {
        if (c->id >= plan.senders)
            continue;
        Sender s{c};
        // Spread paced senders evenly over one period, so that they do not send in bursts.
        s.phaseNs = period * c->id / plan.senders;
        m_senders.push_back(s);
    }
    m_perSender = plan.maxPerSender;
    // Pacing for 10 s at 10 lines per second allows 100 lines, and maxPerSender can lower that but
    // not raise it. A flood without a bound gets a very large one, which leaves the end to the
    // clock.
    if (!plan.flood) {
        const auto paced = static_cast<std::uint32_t>(plan.sendSeconds * plan.ratePerSender);
        m_perSender = m_perSender == 0 ? paced : std::min(m_perSender, paced);
    } else if (m_perSender == 0) {
        m_perSender = 10'000'000;
    }
}

void RelayWorker::run() {
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0)
        throwErrno("epoll_create1");
    for (RigClient* c : m_clients) {
        epoll_event ev{EPOLLIN, {.ptr = c}};
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, c->fd, &ev);
        // The epoll instance is new in each case, so the flag of the previous one no longer holds.
        // Left at true, it would make watchWrite() return early and bytes still queued would not
        // be watched for.
        c->wantWrite = false;
        if (!c->pending.empty())
            watchWrite(*c, true);
    }
    epoll_event wake{EPOLLIN, {.ptr = nullptr}};
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_shared.wakeFds[m_index], &wake);

    std::vector<epoll_event> events(512);
    for (;;) {
        const std::int64_t now = monotonicNs();
        sendDue(now);
        // Counts are gathered locally and added once per pass, so that threads do not contend for
        // the shared counters on every line.
        if (m_unflushedEchoes != 0) {
            m_shared.echoed += m_unflushedEchoes;
            m_unflushedEchoes = 0;
        }
        if (m_unflushed != 0) {
            m_shared.delivered += m_unflushed;
            m_unflushed = 0;
            m_shared.lastDeliveryNs.store(std::max(m_shared.lastDeliveryNs.load(), now));
        }
        // This is the hard end; silence can end the case sooner. If sending ends at 10 s, the
        // stall time is 2 s and the last delivery comes at 11.5 s, the loop goes on until 13.5 s.
        if (now >= m_shared.deadlineNs)
            break;
        // A relay that fell behind may still be delivering: wait while it makes progress.
        if (now >= m_shared.sendEndNs + m_shared.stallNs &&
            now - std::max(m_shared.lastDeliveryNs.load(), m_shared.sendEndNs) > m_shared.stallNs)
            break;
        // Done once every line reached every other client and, from the station, came back to
        // its sender as well.
        const std::uint64_t sent = m_shared.sent.load();
        if (m_shared.sendersDone.load() == m_plan.senders &&
            m_shared.delivered.load() >= sent * std::uint64_t(m_shared.clients - 1) &&
            (m_shared.protocol != Protocol::Station || m_shared.echoed.load() >= sent))
            break;
        const int n = epoll_wait(m_epoll, events.data(), int(events.size()),
                                 m_plan.spin ? 0 : timeoutMs(now));
        for (int i = 0; i < n; ++i) {
            auto* c = static_cast<RigClient*>(events[i].data.ptr);
            if (c == nullptr) {
                // Reading resets the eventfd, which epoll would otherwise report again on every
                // pass. The count itself is not needed, since sendDue() looks at the ring on the
                // next pass.
                std::uint64_t count = 0;
                (void)!read(m_shared.wakeFds[m_index], &count, sizeof count);
                continue;
            }
            if (events[i].events & EPOLLOUT)
                flush(*c);
            if (events[i].events & (EPOLLIN | EPOLLERR | EPOLLHUP))
                receive(*c);
        }
    }
    close(m_epoll);
}

int RelayWorker::timeoutMs(std::int64_t now) const {
    // Capped at 5 ms, so that the shared counters and end conditions are looked at even when no
    // event arrives.
    std::int64_t wait = std::min<std::int64_t>(m_shared.deadlineNs - now, 5'000'000);
    const auto period = std::int64_t(1e9 / m_plan.ratePerSender);
    for (const Sender& s : m_senders) {
        if (s.done)
            continue;
        const std::int64_t due =
            m_plan.flood ? m_shared.startNs
                         : m_shared.startNs + s.phaseNs + std::int64_t(s.count) * period;
        wait = std::min(wait, due - now);
    }
    // Rounded up: 1.2 ms become 2 ms. Rounding down would wake the thread before the line is due
    // and make it spin through the remainder.
    return wait <= 0 ? 0 : int((wait + 999'999) / 1'000'000);
}

void RelayWorker::sendDue(std::int64_t now) {
    if (now < m_shared.startNs)
        return;
    const auto period = std::int64_t(1e9 / m_plan.ratePerSender);
    const auto receivers = std::uint32_t(m_shared.clients - 1);
    for (Sender& s : m_senders) {
        if (s.done)
            continue;
        SenderShared& shared = m_shared.senders[std::size_t(s.client->id)];
        if (m_plan.flood) {
            // Lines are acknowledged in order from the oldest, so one that is missing at some
            // receiver holds the window there. The slot is cleared because a later line will use
            // it when the ring comes round.
            while (s.acked < s.count) {
                auto& slot = shared.seenBy[(shared.base + s.acked) % SenderShared::Ring];
                if (slot.load() < receivers)
                    break;
                slot.store(0);
                ++s.acked;
            }
        }
        for (;;) {
            // Since now stays fixed during the pass, a paced sender that fell behind sends its
            // overdue lines at once. Marking it done makes later passes skip it, so it raises
            // sendersDone once.
            if (now >= m_shared.sendEndNs || s.count >= m_perSender) {
                s.done = true;
                ++m_shared.sendersDone;
                break;
            }
            // With a window of 32, a sender with 40 lines sent and 8 acknowledged has to wait.
            // When pacing, the third line of a sender with a 30 ms phase and a 100 ms period is
            // due 230 ms after the start.
            if (m_plan.flood) {
                if (s.count - s.acked >= std::uint32_t(m_plan.window) ||
                    s.client->pending.size() > MaxPending)
                    break;
            } else if (now < m_shared.startNs + s.phaseNs + std::int64_t(s.count) * period) {
                break;
            }
            sendLine(s);
        }
    }
}

bool RelayWorker::sendLine(Sender& s) {
    RigClient& c = *s.client;
    // Stamped before the line is queued, so time spent in pending counts as latency.
    const std::int64_t stamp = monotonicNs();
    const std::string line = formatChatLine(c.id, c.nextSeq++, stamp, m_plan.lineBytes);
    const std::string bytesOut =
        m_shared.protocol == Protocol::Station ? stationMessage(line) : line + "\n";
    ++s.count;
    ++m_shared.sent;
    if (firstSendNs == 0)
        firstSendNs = stamp;
    // Older bytes go first. Sending directly here could put this line into the middle of one that
    // is half sent.
    if (!c.pending.empty()) {
        c.pending += bytesOut;
        return true;
    }
    const ssize_t n = send(c.fd, bytesOut.data(), bytesOut.size(), MSG_NOSIGNAL);
    const std::size_t done = n > 0 ? std::size_t(n) : 0;
    if (done < bytesOut.size()) {
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // If 40 of 65 bytes were taken, the last 25 are kept. After EAGAIN done is 0 and the whole
        // message waits.
        c.pending.assign(bytesOut, done);
        watchWrite(c, true);
    }
    return true;
}

void RelayWorker::flush(RigClient& c) {
    while (!c.pending.empty()) {
        const ssize_t n = send(c.fd, c.pending.data(), c.pending.size(), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        c.pending.erase(0, std::size_t(n));
    }
    // Without this, epoll would report the writable socket on every pass although nothing is left
    // to send.
    if (c.pending.empty())
        watchWrite(c, false);
}

void RelayWorker::watchWrite(RigClient& c, bool on) {
    if (c.wantWrite == on)
        return;
    c.wantWrite = on;
    // EPOLL_CTL_MOD replaces the whole mask, so EPOLLIN has to be repeated or reading would stop.
    epoll_event ev{EPOLLIN | (on ? EPOLLOUT : 0u), {.ptr = &c}};
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, c.fd, &ev);
}

void RelayWorker::receive(RigClient& c) {
    static thread_local std::vector<char> buf(ReadBuffer);
    // At most 8 reads of 256 KiB, so that one busy client does not hold up sending and the other
    // sockets. What remains is reported again by the next epoll_wait.
    for (int round = 0; round < 8; ++round) {
        const ssize_t n = recv(c.fd, buf.data(), buf.size(), 0);
        if (n > 0) {
            // Lines that arrive in one read share this arrival time, which chatLine() uses for
            // their latency.
            m_now = monotonicNs();
            m_current = &c;
            c.parser.feed(buf.data(), std::size_t(n), *this);
            if (std::size_t(n) < buf.size())
                return;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // The relay closed this client: it stays in the rig, its losses show in the counts.
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
        ++result.closed;
        return;
    }
}

void RelayWorker::chatLine(std::string_view line) {
    RigClient& c = *m_current;
    ChatStamp stamp;
    if (!parseChatLine(line, stamp)) {
        const auto at = line.find(" : sync ");
        if (at != std::string_view::npos)
            c.syncSeen = std::atoi(std::string(line.substr(at + 8)).c_str());
        return;
    }
    if (stamp.sender < 0 || stamp.sender >= m_shared.clients)
        return;
    SenderShared& shared = m_shared.senders[std::size_t(stamp.sender)];
    if (stamp.sender == c.id) {
        if (stamp.seq >= shared.base) {
            ++result.echoes;
            ++m_unflushedEchoes;
            result.echoLatency.add(m_now - stamp.sentNs);
        }
        return;
    }
    std::uint32_t& expected = c.nextExpected[std::size_t(stamp.sender)];
    // A gap counts once, because the expectation follows the line that came: after 5, the sequence
    // 8, 9 adds one for 8 and none for 9.
    if (stamp.seq != expected)
        ++result.outOfOrder;
    expected = stamp.seq + 1;
    if (stamp.seq < shared.base || stamp.sender >= m_plan.senders)
        return; // a late line of an earlier case
    ++result.delivered;
    ++m_unflushed;
    result.latency.add(m_now - stamp.sentNs);
    lastDeliveryNs = m_now;
    if (m_plan.flood) {
        auto& slot = shared.seenBy[stamp.seq % SenderShared::Ring];
        // fetch_add returns the old value, so just the last receiver of a line sees the full
        // count: with 10 clients, the ninth. It wakes the owner, unless that is this worker, whose
        // own loop gets to sendDue() anyway.
        if (slot.fetch_add(1) + 1 == std::uint32_t(m_shared.clients - 1) &&
            shared.owner != m_index) {
            const std::uint64_t one = 1;
            (void)!write(m_shared.wakeFds[std::size_t(shared.owner)], &one, sizeof one);
        }
    }
}

} // namespace tablelink::bench
