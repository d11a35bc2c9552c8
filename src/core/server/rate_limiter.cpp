#include "core/server/rate_limiter.h"

#include <algorithm>

namespace tablelink {

namespace {
constexpr std::int64_t PerRequest = 1000;
}

RateLimiter::RateLimiter(RateLimit limit) : m_limit(limit), m_tokens(capacity()) {}

std::int64_t RateLimiter::capacity() const {
    return std::max(m_limit.burst, 1) * PerRequest;
}

RateDecision RateLimiter::take(std::chrono::milliseconds now) {
    if (m_limit.isOff())
        return RateDecision::Allow;
    if (m_lastRefill) {
        const std::int64_t elapsed = std::max<std::int64_t>((now - *m_lastRefill).count(), 0);
        // perSecond requests per 1000 ms are perSecond thousandths per millisecond.
        m_tokens = std::min(capacity(), m_tokens + elapsed * m_limit.perSecond);
    }
    m_lastRefill = now;
    if (m_tokens >= PerRequest) {
        m_tokens -= PerRequest;
        return RateDecision::Allow;
    }
    if (m_lastNotice && now - *m_lastNotice < NoticeInterval)
        return RateDecision::DropSilently;
    m_lastNotice = now;
    return RateDecision::DropAndNotify;
}

} // namespace tablelink
