#pragma once
// Two joined participants chatting through the server under attack: one says a numbered line ten
// times a second, the other times each line's arrival. Both read everything they are sent.

#include "latency_histogram.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace tablelink::bench {

class AttackProbe {
public:
    // Joins both; throws when they cannot join within a few seconds.
    explicit AttackProbe(std::uint16_t port);
    ~AttackProbe();
    AttackProbe(const AttackProbe&) = delete;
    AttackProbe& operator=(const AttackProbe&) = delete;

    // Starts a fresh count: the lines said from now on.
    void startCase();
    void endCase();
    LatencyHistogram latencies() const;
    std::uint64_t sent() const { return m_caseSent; }
    std::uint64_t received() const { return m_caseReceived; }
    // Bytes the listener has received in all, for cases that wait on what the server sends.
    std::uint64_t listenerBytes() const { return m_listenerBytes; }
    // Whether the listener has received `needle` since watchFor.
    void watchFor(std::string needle);
    bool watchedSeen() const { return m_watchedSeen; }

private:
    void loop();
    void take(const char* data, std::size_t size);

    int m_speaker = -1;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_counting{false};
    std::vector<std::int64_t> m_sentAt; // by sequence number
    std::uint32_t m_nextSeq = 0;
    std::uint32_t m_caseFirst = 0;
    std::atomic<std::uint64_t> m_caseSent{0};
    std::atomic<std::uint64_t> m_caseReceived{0};
    std::atomic<std::uint64_t> m_listenerBytes{0};
    std::string m_tail; // the listener's bytes not scanned yet
    std::string m_watched;
    std::string m_watchCarry;
    std::atomic<bool> m_watchedSeen{false};
    mutable std::mutex m_mutex;
    LatencyHistogram m_latencies;
    std::thread m_thread;
};

} // namespace tablelink::bench
