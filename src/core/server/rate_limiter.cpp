/*
 * Keeps a balance that grows with the time passed and shrinks with allowed requests. take asks
 * wouldAllow, which refills first, and subtracts the cost only on a yes. A refused request costs
 * nothing, and the time of the last notice decides whether the sender hears of it.
 */
#include "core/server/rate_limiter.h"

#include <algorithm>

namespace tablelink {

namespace {
constexpr std::int64_t PerRequest = 1000;
}

RateLimiter::RateLimiter(RateLimit limit) : m_limit(limit), m_tokens(capacity()) {}

std::int64_t RateLimiter::capacity() const {
    return std::max<std::int64_t>(m_limit.burst, 1) * PerRequest;
}

void RateLimiter::refill(std::chrono::milliseconds now) {
    if (m_lastRefill) {
        const std::int64_t elapsed = std::max<std::int64_t>((now - *m_lastRefill).count(), 0);
        // perSecond requests per 1000 ms are perSecond thousandths per millisecond; a long
        // silence is capped first, so that the product cannot overflow.
        const std::int64_t useful = std::min<std::int64_t>(elapsed, 3'600'000);
        // At perSecond 5, 200 ms add 200 * 5 = 1000 thousandths, one request. The cap stops a
        // quiet connection from saving up more than its burst.
        m_tokens = std::min(capacity(), m_tokens + useful * m_limit.perSecond);
    }
    m_lastRefill = now;
}

bool RateLimiter::wouldAllow(std::chrono::milliseconds now, std::int64_t cost) {
    if (m_limit.isOff())
        return true;
    refill(now);
    // A cost above the capacity never passes, however long the wait.
    return m_tokens >= std::max<std::int64_t>(cost, 0) * PerRequest;
}

RateDecision RateLimiter::take(std::chrono::milliseconds now, std::int64_t cost) {
    if (wouldAllow(now, cost)) {
        if (!m_limit.isOff())
            m_tokens -= std::max<std::int64_t>(cost, 0) * PerRequest;
        return RateDecision::Allow;
    }
    if (m_lastNotice && now - *m_lastNotice < NoticeInterval)
        return RateDecision::DropSilently;
    m_lastNotice = now;
    return RateDecision::DropAndNotify;
}

} // namespace tablelink
