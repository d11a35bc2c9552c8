#include "core/server/table_byte_share.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tablelink {

TableByteShare::TableByteShare(RateLimit limit) : m_limit(limit), m_table(limit) {}

void TableByteShare::startWindowIfDue(std::chrono::milliseconds now) {
    if (now - m_windowStart < Window)
        return;
    m_windowStart = now;
    for (auto it = m_senders.begin(); it != m_senders.end();) {
        Sender& sender = it->second;
        sender.previousBytes = std::exchange(sender.bytes, 0);
        // A sender quiet for two windows, without a recent notice, has nothing left to remember.
        const bool quiet =
            sender.previousBytes == 0 && (!sender.lastNotice || now - *sender.lastNotice >= Window);
        it = quiet ? m_senders.erase(it) : std::next(it);
    }
}

// Heavier than an equal share of the table's rate among those who sent in this window.
bool TableByteShare::isHeavy(const Sender& sender) const {
    const auto senders = static_cast<std::int64_t>(std::max<std::size_t>(m_senders.size(), 1));
    return std::max(sender.bytes, sender.previousBytes) * senders > m_limit.perSecond;
}

// While the bucket holds more than half its capacity everybody passes; below that only those
// under an equal share, until it is empty.
RateDecision TableByteShare::take(SenderId id, std::int64_t bytes, std::chrono::milliseconds now) {
    if (m_limit.isOff())
        return RateDecision::Allow;
    startWindowIfDue(now);
    Sender& sender = m_senders[id];
    // The weight is what a sender asks for: one whose lines are dropped is still a flood.
    sender.bytes += bytes;
    const std::int64_t reserve = std::max<std::int64_t>(m_limit.burst, 1) / 2;
    const bool passes =
        isHeavy(sender) ? m_table.wouldAllow(now, bytes + reserve) : m_table.wouldAllow(now, bytes);
    if (passes) {
        m_table.take(now, bytes);
        return RateDecision::Allow;
    }
    if (sender.lastNotice && now - *sender.lastNotice < RateLimiter::NoticeInterval)
        return RateDecision::DropSilently;
    sender.lastNotice = now;
    return RateDecision::DropAndNotify;
}

} // namespace tablelink
