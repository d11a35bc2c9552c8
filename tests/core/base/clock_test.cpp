/*
 * Checks how a local time is written as text, how a test clock steps through the calendar and how
 * a system time point becomes local time. One evening in December 2026 ties the tests together: it
 * is the value that gets formatted, the start of the first clock step and the expected result of
 * the zone conversion. The zone test changes the environment of the whole process and puts it back
 * before it compares.
 */
#include "core/base/local_time.h"
#include "doubles/fixed_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace tablelink {
namespace {

constexpr LocalTime Evening{2026, 12, 22, 21, 4, 7};

TEST(LocalTime, FormatsEveryStamp) {
    EXPECT_EQ(timeStamp(Evening, TimeStampStyle::None), "");
    EXPECT_EQ(timeStamp(Evening, TimeStampStyle::Minutes), "[21:04]");
    EXPECT_EQ(timeStamp(Evening, TimeStampStyle::Seconds), "[21:04:07]");
    EXPECT_EQ(dateTimeText(Evening), "2026-12-22 21:04:07");
    EXPECT_EQ(fileStamp(Evening), "2026-12-22_2104");
    // Fields are padded with zeros, the year to four digits and the others to two: 987 gives 0987.
    EXPECT_EQ(dateTimeText({987, 1, 2, 3, 4, 5}), "0987-01-02 03:04:05");
}

struct StepCase {
    const char* name;
    LocalTime from;
    std::chrono::seconds step;
    LocalTime to;
};

class FixedClockStep : public testing::TestWithParam<StepCase> {};

// A step may carry through all fields or run backwards: one second before 1 March 2027 is 28
// February, while 2028 has a 29th.
TEST_P(FixedClockStep, CarriesIntoTheCalendar) {
    FixedClock clock(GetParam().from);
    clock.advance(GetParam().step);
    EXPECT_EQ(clock.now(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FixedClockStep,
    testing::Values(StepCase{"Second", Evening, std::chrono::seconds{1}, {2026, 12, 22, 21, 4, 8}},
                    StepCase{"IntoNextYear",
                             {2026, 12, 31, 23, 59, 59},
                             std::chrono::seconds{1},
                             {2027, 1, 1, 0, 0, 0}},
                    StepCase{"LeapDay",
                             {2028, 2, 28, 12, 0, 0},
                             std::chrono::hours{24},
                             {2028, 2, 29, 12, 0, 0}},
                    StepCase{"Backwards",
                             {2027, 3, 1, 0, 0, 0},
                             std::chrono::seconds{-1},
                             {2027, 2, 28, 23, 59, 59}}),
    [](const auto& info) { return std::string(info.param.name); });

// The system clock's zone decides the hour: a fixed zone makes it known.
TEST(LocalTime, TakesTheLocalZone) {
    const char* saved = std::getenv("TZ");
    // Copied, since the pointer from getenv() may no longer hold the old value once setenv() has
    // run.
    const std::string savedZone = saved ? saved : "";
    // POSIX writes the offset with the sign turned round: JST-9 lies nine hours ahead of UTC, so
    // 12:04:07 becomes 21:04:07.
    setenv("TZ", "JST-9", 1);
    tzset();
    // 2026-12-22 12:04:07 UTC
    const auto moment = std::chrono::sys_days{std::chrono::year{2026} / 12 / 22} +
                        std::chrono::hours{12} + std::chrono::minutes{4} + std::chrono::seconds{7};
    const LocalTime local = localTimeOf(moment);
    if (saved)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(local, Evening);
}

} // namespace
} // namespace tablelink
