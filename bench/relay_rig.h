#pragma once
// N benchmark clients on one relay: joins them, then runs chat cases on worker threads that each
// own a share of the clients (sending and receiving), so that the measuring side is not the
// bottleneck of the relay it measures.

#include "latency_histogram.h"
#include "stream_parser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tablelink::bench {

struct CaseSpec {
    bool flood = false;
    int senders = 1;                // clients 0 .. senders-1 send
    double sendSeconds = 5;         // senders stop sending after this
    double ratePerSender = 10;      // lines per second, paced
    std::uint32_t maxPerSender = 0; // bound on lines per sender (0: rate × time)
    int window = 32;                // flood: lines in flight per sender
    std::size_t lineBytes = 64;
    double drainSeconds = 30; // after sending, the longest wait for what is under way
    double stallSeconds = 2;  // ... which ends early once nothing arrived for this long
    // Receivers poll without sleeping: on loopback, waking a sleeping receiver is work done in
    // the relay's send call, which a relay serving other machines does not pay.
    bool spin = true;
};

struct CaseResult {
    std::uint64_t sent = 0;
    std::uint64_t expected = 0;  // sent × (receivers other than the sender)
    std::uint64_t delivered = 0; // to the other clients
    std::uint64_t outOfOrder = 0;
    std::uint64_t echoes = 0; // the relay's copy back to the sender
    std::uint64_t closed = 0; // clients whose connection the relay closed
    std::uint64_t late = 0;   // chat lines that came only after the case (counted as lost)
    LatencyHistogram latency;
    LatencyHistogram echoLatency;
    double seconds = 0;          // first send to last delivery
    double relayCpuSeconds = -1; // CPU the relay used during the case
    std::uint64_t lost() const { return expected > delivered ? expected - delivered : 0; }
    double deliveriesPerSecond() const { return seconds > 0 ? double(delivered) / seconds : 0; }
};

struct RigClient;

class RelayRig {
public:
    RelayRig(Protocol protocol, std::uint16_t port, int clients, int threads);
    ~RelayRig();
    RelayRig(const RelayRig&) = delete;
    RelayRig& operator=(const RelayRig&) = delete;

    // Connects every client and waits until all of them are known to the relay: the station's
    // full participant list at every client, or a sync line through ncat seen by all. Returns
    // the seconds it took; throws when it does not happen within the timeout.
    double join(double timeoutSeconds);
    CaseResult run(const CaseSpec& plan, int relayPid);
    int clients() const { return static_cast<int>(m_clients.size()); }

private:
    void pollOnce(int timeoutMs);
    void syncLines(double deadlineNs);
    std::uint64_t quiesce(double maxSeconds);

    Protocol m_protocol;
    std::uint16_t m_port;
    int m_threads;
    std::vector<std::unique_ptr<RigClient>> m_clients;
    std::uint64_t m_joinLines = 0; // chat lines seen outside the cases
};

} // namespace tablelink::bench
