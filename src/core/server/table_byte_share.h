#pragma once
// What all connections together may send as chat, in bytes: one bucket for the table. While it
// runs low, the heaviest senders of the last second are held back first, so that a few floods
// cannot take the table's share from everyone else; what is held back is dropped. A sender's
// weight is what it asks for, passed or not.

#include "core/server/rate_limiter.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace tablelink {

class TableByteShare {
public:
    using SenderId = std::uint64_t;
    // A sender's weight is what it sent in the current window or the one before, the larger.
    static constexpr std::chrono::milliseconds Window{1000};

    explicit TableByteShare(RateLimit limit);

    // A line of `bytes` from `sender` at `now`: Allow, or a drop (noticed at most once a second
    // per sender, as RateLimiter does).
    RateDecision take(SenderId sender, std::int64_t bytes, std::chrono::milliseconds now);
    void forget(SenderId sender) { m_senders.erase(sender); }

private:
    struct Sender {
        std::int64_t bytes = 0;         // asked for within the current window
        std::int64_t previousBytes = 0; // within the one before
        std::optional<std::chrono::milliseconds> lastNotice;
    };

    void startWindowIfDue(std::chrono::milliseconds now);
    bool isHeavy(const Sender& sender) const;

    RateLimit m_limit;
    RateLimiter m_table;
    std::chrono::milliseconds m_windowStart{0};
    std::unordered_map<SenderId, Sender> m_senders;
};

} // namespace tablelink
