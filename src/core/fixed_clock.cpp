/*
 * Stepping turns the stored calendar fields into one count of seconds, adds the step there and
 * splits the sum back, so month lengths and leap years need no rules here.
 */
#include "core/fixed_clock.h"

namespace tablelink {

void FixedClock::advance(std::chrono::seconds step) {
    using namespace std::chrono;
    const sys_days date = year{m_time.year} / month{static_cast<unsigned>(m_time.month)} /
                          day{static_cast<unsigned>(m_time.day)};
    const sys_seconds moment =
        date + hours{m_time.hour} + minutes{m_time.minute} + seconds{m_time.second} + step;
    // Rounding down rather than towards zero keeps the remainder below within 0 to 86399 seconds,
    // even for moments before 1970.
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

} // namespace tablelink
