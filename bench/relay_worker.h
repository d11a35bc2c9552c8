#pragma once
// One worker thread of a chat case: sends for its senders (paced or flooding within a window)
// and receives for all of its clients, recording latency, order and echoes.

#include "relay_rig.h"
#include "rig_client.h"

namespace tablelink::bench {

class RelayWorker : private StreamParser::Sink {
public:
    RelayWorker(int index, std::vector<RigClient*> clients, const CaseSpec& plan,
                CaseShared& shared);
    void run();

    CaseResult result;
    std::int64_t firstSendNs = 0;
    std::int64_t lastDeliveryNs = 0;

private:
    struct Sender {
        RigClient* client;
        std::uint32_t count = 0; // sent in this case
        std::uint32_t acked = 0; // lines through everywhere, counted from the case's base
        std::int64_t phaseNs = 0;
        bool done = false;
    };

    void chatLine(std::string_view line) override;
    void sendDue(std::int64_t now);
    bool sendLine(Sender& s);
    void flush(RigClient& c);
    void receive(RigClient& c);
    void watchWrite(RigClient& c, bool on);
    int timeoutMs(std::int64_t now) const;

    int m_index;
    std::vector<RigClient*> m_clients;
    std::vector<Sender> m_senders;
    const CaseSpec& m_plan;
    CaseShared& m_shared;
    int m_epoll = -1;
    std::uint32_t m_perSender = 0;
    std::uint64_t m_unflushed = 0; // deliveries not yet added to the shared count
    std::uint64_t m_unflushedEchoes = 0;
    RigClient* m_current = nullptr;
    std::int64_t m_now = 0;
};

} // namespace tablelink::bench
