/*
 * Runs QtTimer on a real Qt event loop: callbacks queued with callAfter run while QTest::qWaitFor
 * spins the loop, in order of their delay and not of the calls that queued them. The first test
 * also takes one callback back with cancel. The second destroys the timer from inside its own
 * callback and watches a separate timer to know when the dropped callback would have been due.
 */
#include "qtnet/qt_timer.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using namespace std::chrono_literals;

constexpr int WaitLimitMs = 10'000;

TEST(QtTimer, CallsBackLaterInOrderAndNeverEarlierThanAsked) {
    QtTimer timer;
    std::vector<std::string> ran;
    std::chrono::milliseconds lateAt{0};
    const auto start = timer.now();
    timer.callAfter(60ms, [&] {
        ran.push_back("late");
        lateAt = timer.now();
    });
    timer.callAfter(20ms, [&] { ran.push_back("early"); });
    timer.cancel(timer.callAfter(10ms, [&] { ran.push_back("cancelled"); }));
    timer.callAfter(0ms, [&] { ran.push_back("now"); });
    EXPECT_TRUE(ran.empty()); // never from inside callAfter

    // Were the cancelled 10 ms callback to run, it would land between "now" and "early" and break
    // the comparison below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() >= 3; }, WaitLimitMs));
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "early", "late"}));
    EXPECT_GE(lateAt - start, 60ms);
}

// A callback may end the timer that runs it; what was still pending never runs.
TEST(QtTimer, EndingTheTimerDropsWhatIsPending) {
    auto timer = std::make_unique<QtTimer>();
    QtTimer sentinel;
    bool pendingRan = false;
    bool sentinelRan = false;
    timer->callAfter(10ms, [&] { timer.reset(); });
    timer->callAfter(30ms, [&] { pendingRan = true; });
    // Due 50 ms after the dropped callback and on a timer that stays alive, so once it has run,
    // pendingRan is final.
    sentinel.callAfter(80ms, [&] { sentinelRan = true; });

    ASSERT_TRUE(QTest::qWaitFor([&] { return sentinelRan; }, WaitLimitMs));
    EXPECT_EQ(timer, nullptr);
    EXPECT_FALSE(pendingRan);
}

} // namespace
} // namespace tablelink
