#pragma once
// A token bucket for one kind of request (renames, chat lines, rolls, chat bytes) from one
// connection: `burst` units may come at once, then `perSecond` on average. A request costs one
// unit, or as many as it says (its bytes). What exceeds it is dropped, and the offender hears of
// it at most once per NoticeInterval.

#include <chrono>
#include <cstdint>
#include <optional>

namespace tablelink {

struct RateLimit {
    std::int64_t perSecond = 0; // 0: no limit
    std::int64_t burst = 0;     // the bucket's capacity; at least one request

    static RateLimit off() { return {}; }
    bool isOff() const { return perSecond <= 0; }
};

enum class RateDecision { Allow, DropAndNotify, DropSilently };

class RateLimiter {
public:
    static constexpr std::chrono::milliseconds NoticeInterval{1000};

    explicit RateLimiter(RateLimit limit);

    // One request of `cost` units at `now` (a monotonic time, as Timer::now gives it).
    RateDecision take(std::chrono::milliseconds now, std::int64_t cost = 1);
    // Whether a request of `cost` would pass now, without taking it.
    bool wouldAllow(std::chrono::milliseconds now, std::int64_t cost = 1);

private:
    std::int64_t capacity() const;
    void refill(std::chrono::milliseconds now);

    RateLimit m_limit;
    // In thousandths of a request, so that a refill of perSecond per 1000 ms stays exact.
    std::int64_t m_tokens;
    std::optional<std::chrono::milliseconds> m_lastRefill;
    std::optional<std::chrono::milliseconds> m_lastNotice;
};

} // namespace tablelink
