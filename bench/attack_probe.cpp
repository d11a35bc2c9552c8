/*
 * Measures how long chat lines take through the server, with both ends in one process and
 * therefore on one clock. The constructor joins a speaker and a listener, then starts one thread
 * that does all further sending and receiving. That thread stores each line's send time under its
 * sequence number; take finds the number in the listener's bytes and adds the difference to the
 * histogram. Lines count only between startCase and endCase, which the caller's thread uses to
 * mark a case. The mutex guards the histogram and the watched text, while flags and totals are
 * atomic.
 */
#include "attack_probe.h"

#include "posix_util.h"

#include "core/wire/closed_message.h"

#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace tablelink::bench {

namespace {

constexpr std::int64_t LineIntervalNs = 100'000'000; // ten lines a second, within the chat limit
// Also the size of the table of send times, so a sequence number below it is a valid index. At ten
// lines a second it lasts 10,000 s, after which the speaker falls silent.
constexpr std::size_t MaxLines = 100'000;
// Starts with the name the speaker joins under, so the two must change together.
constexpr std::string_view Marker = "ProbeA : p ";

// Reads until `needle` has come, or the timeout.
bool readUntil(int fd, std::string_view needle, int timeoutMs) {
    std::string seen;
    const std::int64_t end = monotonicNs() + std::int64_t(timeoutMs) * 1'000'000;
    char buffer[4096];
    while (monotonicNs() < end) {
        pollfd p{fd, POLLIN, 0};
        // Waiting in steps of 50 ms lets the loop check its deadline even when nothing comes.
        if (poll(&p, 1, 50) != 1)
            continue;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find(needle) != std::string::npos)
            return true;
    }
    return false;
}

int joined(std::uint16_t port, const std::string& name) {
    const int fd = connectLoopbackWait(port, 5000);
    if (fd < 0)
        throw std::runtime_error("probe: cannot connect");
    const std::string join = encodeClosedMessage("AddUser", name);
    if (!sendAll(fd, join.data(), join.size(), 2000) || !readUntil(fd, "GMUser", 5000))
        throw std::runtime_error("probe: " + name + " did not join");
    return fd;
}

} // namespace

AttackProbe::AttackProbe(std::uint16_t port)
    : m_speaker(joined(port, "ProbeA")), m_listener(joined(port, "ProbeB")), m_sentAt(MaxLines) {
    m_thread = std::thread([this] { loop(); });
}

AttackProbe::~AttackProbe() {
    m_stop = true;
    m_thread.join();
    close(m_speaker);
    close(m_listener);
}

void AttackProbe::startCase() {
    std::lock_guard lock(m_mutex);
    m_latencies = LatencyHistogram();
    // Numbers below this belong to earlier lines and are left out if they still arrive. Counting
    // is switched on last, once the totals are back at zero.
    m_caseFirst = m_nextSeq;
    m_caseSent = 0;
    m_caseReceived = 0;
    m_counting = true;
}

void AttackProbe::endCase() {
    m_counting = false;
}

LatencyHistogram AttackProbe::latencies() const {
    std::lock_guard lock(m_mutex);
    return m_latencies;
}

void AttackProbe::loop() {
    std::int64_t nextSend = monotonicNs();
    char buffer[1 << 16];
    while (!m_stop) {
        const std::int64_t now = monotonicNs();
        if (now >= nextSend && m_nextSeq < MaxLines) {
            const std::string line =
                encodeClosedMessage("Message", std::string(Marker) + std::to_string(m_nextSeq));
            // Taken before the send, so that time spent blocked in it counts as latency.
            m_sentAt[m_nextSeq] = now;
            if (m_counting)
                ++m_caseSent;
            ++m_nextSeq;
            sendAll(m_speaker, line.data(), line.size(), 1000);
            nextSend += LineIntervalNs;
        }
        pollfd p[2] = {{m_speaker, POLLIN, 0}, {m_listener, POLLIN, 0}};
        // Milliseconds until the next line is due, 0 when it is late; the cap of 10 keeps the
        // thread quick to notice m_stop.
        const int wait = static_cast<int>(std::max<std::int64_t>(0, nextSend - now) / 1'000'000);
        if (poll(p, 2, std::min(wait, 10)) <= 0)
            continue;
        if (p[0].revents & POLLIN)
            (void)recv(m_speaker, buffer, sizeof buffer, 0); // its own lines and the lists
        if (p[1].revents & POLLIN) {
            const ssize_t n = recv(m_listener, buffer, sizeof buffer, 0);
            if (n > 0) {
                m_listenerBytes += static_cast<std::uint64_t>(n);
                take(buffer, static_cast<std::size_t>(n));
            }
        }
    }
}

void AttackProbe::watchFor(std::string needle) {
    std::lock_guard lock(m_mutex);
    m_watched = std::move(needle);
    m_watchCarry.clear();
    m_watchedSeen = false;
}

void AttackProbe::take(const char* data, std::size_t size) {
    const std::int64_t now = monotonicNs();
    {
        std::lock_guard lock(m_mutex);
        if (!m_watched.empty() && !m_watchedSeen) {
            m_watchCarry.append(data, size);
            m_watchedSeen = m_watchCarry.find(m_watched) != std::string::npos;
            // Keeps as many bytes as the needle is long, so that one split between two reads is
            // still found.
            if (m_watchCarry.size() > m_watched.size())
                m_watchCarry.erase(0, m_watchCarry.size() - m_watched.size());
        }
    }
    m_tail.append(data, size);
    std::size_t scanned = 0;
    bool partial = false;
    for (std::size_t at = m_tail.find(Marker); at != std::string::npos;
         at = m_tail.find(Marker, scanned)) {
        std::size_t end = at + Marker.size();
        while (end < m_tail.size() && m_tail[end] >= '0' && m_tail[end] <= '9')
            ++end;
        // A number that touches the end of the data may be cut: "ProbeA : p 12" can be the start
        // of 123. It stays in m_tail, marker included, until more has come.
        if (end == m_tail.size()) {
            scanned = at; // the number may go on in the next read
            partial = true;
            break;
        }
        const auto seq = std::stoul(m_tail.substr(at + Marker.size(), end - at - Marker.size()));
        if (m_counting && seq >= m_caseFirst && seq < m_nextSeq) {
            std::lock_guard lock(m_mutex);
            m_latencies.add(now - m_sentAt[seq]);
            ++m_caseReceived;
        }
        scanned = end;
    }
    // Without any marker, only the last 11 bytes, the marker's length, can hold the start of one;
    // of 500 bytes, 489 are dropped.
    if (!partial && scanned == 0 && m_tail.size() > Marker.size())
        scanned = m_tail.size() - Marker.size();
    m_tail.erase(0, scanned);
}

} // namespace tablelink::bench
