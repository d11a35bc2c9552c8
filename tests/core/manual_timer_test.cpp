#include "doubles/manual_timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

using namespace std::chrono_literals;

// The other tests lean on this order: due time first, then the order of scheduling, with now()
// at each call's due time, also for calls scheduled while advancing.
TEST(ManualTimer, RunsDueCallsInOrderAtTheirTimes) {
    fakes::ManualTimer timer;
    std::vector<std::string> ran;
    auto record = [&](std::string name) {
        return [&, name] { ran.push_back(name + "@" + std::to_string(timer.now().count())); };
    };
    timer.callAfter(30ms, record("c"));
    timer.callAfter(10ms, [&] {
        record("a")();
        timer.callAfter(5ms, record("a+5"));
        timer.callAfter(0ms, record("a+0"));
    });
    timer.callAfter(10ms, record("b"));
    const Timer::Id cancelled = timer.callAfter(20ms, record("cancelled"));
    timer.cancel(cancelled);

    timer.advance(15ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@10", "b@10", "a+0@10", "a+5@15"}));
    EXPECT_EQ(timer.now(), 15ms);

    timer.advance(100ms);
    EXPECT_EQ(ran.back(), "c@30");
    EXPECT_EQ(timer.now(), 115ms);
    EXPECT_EQ(timer.pendingCount(), 0u);
}

} // namespace
} // namespace tablelink
