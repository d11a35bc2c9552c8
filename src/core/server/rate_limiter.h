#pragma once
// A token bucket for one kind of request (renames, chat lines) from one connection: `burst`
// requests may come at once, then `perSecond` on average. What exceeds it is dropped, and the
// offender hears of it at most once per NoticeInterval.

#include <chrono>
#include <cstdint>
#include <optional>

namespace tablelink {

struct RateLimit {
    int perSecond = 0; // 0: no limit
    int burst = 0;     // the bucket's capacity; at least one request

    static RateLimit off() { return {}; }
    bool isOff() const { return perSecond <= 0; }
};

enum class RateDecision { Allow, DropAndNotify, DropSilently };

class RateLimiter {
public:
    static constexpr std::chrono::milliseconds NoticeInterval{1000};

    explicit RateLimiter(RateLimit limit);

    // One request at `now` (a monotonic time, as Timer::now gives it).
    RateDecision take(std::chrono::milliseconds now);

private:
    std::int64_t capacity() const;

    RateLimit m_limit;
    // In thousandths of a request, so that a refill of perSecond per 1000 ms stays exact.
    std::int64_t m_tokens;
    std::optional<std::chrono::milliseconds> m_lastRefill;
    std::optional<std::chrono::milliseconds> m_lastNotice;
};

} // namespace tablelink
