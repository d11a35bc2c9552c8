#pragma once
// The state of one benchmark client and the state a chat case shares between worker threads.

#include "latency_histogram.h"
#include "stream_parser.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tablelink::bench {

struct RigClient {
    RigClient(int id_, Protocol protocol) : id(id_), parser(protocol) {}
    int id;
    int fd = -1;
    StreamParser parser;
    std::string pending; // bytes the socket could not take yet
    bool wantWrite = false;
    int userRows = 0;  // rows of the last participant list seen
    int syncSeen = -1; // the last sync line seen (line relays)
    // Per sender: the next sequence number this client expects, to check the order.
    std::vector<std::uint32_t> nextExpected;
    // As a sender: the next sequence number (it keeps counting across cases).
    std::uint32_t nextSeq = 0;
};

// Per sender and case: how many receivers have seen each line in flight, so that a flooding
// sender knows when a line is through everywhere and it may send another.
struct SenderShared {
    static constexpr std::uint32_t Ring = 64;
    std::array<std::atomic<std::uint32_t>, Ring> seenBy{};
    std::uint32_t base = 0; // first sequence number of this case
    int owner = 0;          // worker thread that sends for it
};

struct CaseShared {
    Protocol protocol = Protocol::Station;
    int clients = 0;
    int threads = 1;
    std::vector<SenderShared> senders;
    std::vector<int> wakeFds; // one eventfd per worker
    std::int64_t startNs = 0;
    std::int64_t sendEndNs = 0;
    std::int64_t deadlineNs = 0; // hard end of the case
    std::int64_t stallNs = 0;    // after sending: end when nothing arrived for this long
    std::atomic<std::int64_t> lastDeliveryNs{0};
    std::atomic<int> sendersDone{0};
    std::atomic<std::uint64_t> sent{0};
    std::atomic<std::uint64_t> delivered{0};
    std::atomic<std::uint64_t> echoed{0};
};

} // namespace tablelink::bench
