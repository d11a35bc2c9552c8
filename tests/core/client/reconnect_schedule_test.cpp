/*
 * Checks the waits between attempts to reconnect, in seconds, and the count of tries that goes
 * with them.
 */
#include "core/client/reconnect_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace tablelink {
namespace {

using Delays = std::vector<long long>;

// Each call moves the schedule on, so a second call continues where the first ended.
Delays nextDelays(ReconnectSchedule& schedule, int count) {
    Delays delays;
    for (int i = 0; i < count; ++i)
        delays.push_back(schedule.nextDelay().count());
    return delays;
}

TEST(ReconnectSchedule, DoublesFromOneSecondThenWaitsThirtyForEver) {
    ReconnectSchedule schedule;
    // Doubling 16 would give 32, so the sixth wait is cut to 30.
    EXPECT_EQ(nextDelays(schedule, 8), (Delays{1, 2, 4, 8, 16, 30, 30, 30}));
    EXPECT_EQ(schedule.tries(), 8);
    // An evening of tries stays at the longest wait.
    nextDelays(schedule, 10000);
    EXPECT_EQ(schedule.nextDelay().count(), 30);
}

TEST(ReconnectSchedule, SuccessStartsTheCountAgain) {
    ReconnectSchedule schedule;
    nextDelays(schedule, 3);
    schedule.reset();
    EXPECT_EQ(schedule.tries(), 0);
    EXPECT_EQ(nextDelays(schedule, 3), (Delays{1, 2, 4}));
}

} // namespace
} // namespace tablelink
