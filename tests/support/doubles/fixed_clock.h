#pragma once
// A clock that stands still until it is set or stepped, for tests that need stamps they can
// predict.

#include "core/base/clock.h"

#include <chrono>

namespace tablelink {

class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalTime time) : m_time(time) {}

    LocalTime now() const override { return m_time; }
    void set(LocalTime time) { m_time = time; }
    // Calendar arithmetic: 23:59:59 plus one second is the next day's 00:00:00. No daylight
    // saving applies.
    void advance(std::chrono::seconds step) {
        using namespace std::chrono;
        const sys_days date = year{m_time.year} / month{static_cast<unsigned>(m_time.month)} /
                              day{static_cast<unsigned>(m_time.day)};
        const sys_seconds moment =
            date + hours{m_time.hour} + minutes{m_time.minute} + seconds{m_time.second} + step;
        const sys_days newDate = floor<days>(moment);
        const year_month_day ymd{newDate};
        const hh_mm_ss clock{moment - newDate};
        m_time = {static_cast<int>(ymd.year()),
                  static_cast<int>(static_cast<unsigned>(ymd.month())),
                  static_cast<int>(static_cast<unsigned>(ymd.day())),
                  static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count())};
    }

private:
    LocalTime m_time;
};

} // namespace tablelink
