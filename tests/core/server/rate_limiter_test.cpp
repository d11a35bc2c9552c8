#include "core/server/rate_limiter.h"
#include "doubles/manual_timer.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tablelink {
namespace {

using namespace std::chrono_literals;

struct Kind {
    const char* name;
    RateLimit limit;
    friend void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }
};

class RateLimiterKinds : public testing::TestWithParam<Kind> {
protected:
    fakes::ManualTimer clock;
    RateLimiter limiter{GetParam().limit};

    int allowedAtOnce() {
        int allowed = 0;
        while (limiter.take(clock.now()) == RateDecision::Allow)
            ++allowed;
        return allowed;
    }
};

TEST_P(RateLimiterKinds, TheBurstPassesThenOneRequestPerShareOfASecond) {
    const RateLimit limit = GetParam().limit;
    const auto share = std::chrono::milliseconds(1000 / limit.perSecond);
    EXPECT_EQ(allowedAtOnce(), limit.burst);
    clock.advance(share - 1ms);
    EXPECT_EQ(limiter.take(clock.now()), RateDecision::DropSilently);
    clock.advance(1ms);
    EXPECT_EQ(limiter.take(clock.now()), RateDecision::Allow);
    EXPECT_NE(limiter.take(clock.now()), RateDecision::Allow);
}

// A flood of one request every 10 ms for 10 s gets the burst and the rate through, no more.
TEST_P(RateLimiterKinds, AFloodGetsTheBurstAndTheRateThrough) {
    const RateLimit limit = GetParam().limit;
    int allowed = 0;
    for (auto t = 0ms; t < 10s; t += 10ms) {
        allowed += limiter.take(t) == RateDecision::Allow;
    }
    EXPECT_EQ(allowed, limit.burst + limit.perSecond * 10 - 1); // the last share is 10 ms short
}

TEST_P(RateLimiterKinds, ALongSilenceRefillsNoMoreThanTheBurst) {
    allowedAtOnce();
    clock.advance(1h);
    EXPECT_EQ(allowedAtOnce(), GetParam().limit.burst);
}

INSTANTIATE_TEST_SUITE_P(RateLimiter, RateLimiterKinds,
                         testing::Values(Kind{"Renames", {5, 10}}, Kind{"ChatLines", {20, 40}},
                                         Kind{"Rolls", {5, 10}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RateLimiter, DropsAreNoticedAtMostOncePerSecond) {
    RateLimiter limiter({5, 10});
    int notices = 0;
    int silent = 0;
    for (auto t = 0ms; t < 3500ms; t += 10ms) {
        for (int i = 0; i < 10; ++i) {
            const RateDecision decision = limiter.take(t);
            notices += decision == RateDecision::DropAndNotify;
            silent += decision == RateDecision::DropSilently;
        }
    }
    EXPECT_EQ(notices, 4); // at 0, 1, 2 and 3 s
    EXPECT_GT(silent, 3000);
}

// A flood of 64 KiB lines ten times a second for a minute: the 640 KiB of the window, then
// 64 KiB a second; a short line still passes once a long one no longer does.
TEST(RateLimiter, BytesAreCountedByWhatEachLineCosts) {
    constexpr std::int64_t KiB = 1024;
    RateLimiter limiter({64 * KiB, 640 * KiB});
    std::int64_t passed = 0;
    for (auto t = 0ms; t < 60s; t += 100ms) {
        if (limiter.take(t, 64 * KiB) == RateDecision::Allow)
            passed += 64 * KiB;
    }
    EXPECT_GE(passed, 640 * KiB + 64 * KiB * 58);
    EXPECT_LE(passed, 640 * KiB + 64 * KiB * 60);
    while (limiter.take(60s, 100) == RateDecision::Allow) {
    }
    EXPECT_NE(limiter.take(60s + 10ms, 64 * KiB), RateDecision::Allow);
    EXPECT_EQ(limiter.take(60s + 10ms, 100), RateDecision::Allow);
}

TEST(RateLimiter, OffAllowsEverything) {
    RateLimiter limiter(RateLimit::off());
    for (int i = 0; i < 100'000; ++i)
        ASSERT_EQ(limiter.take(0ms), RateDecision::Allow);
}

} // namespace
} // namespace tablelink
