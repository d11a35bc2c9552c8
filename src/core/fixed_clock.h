#pragma once
// A clock that stands still until it is set or stepped, for tests and benchmarks that need stamps
// they can predict.

#include "core/clock.h"

#include <chrono>

namespace tablelink {

class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalTime time) : m_time(time) {}

    LocalTime now() const override { return m_time; }
    void set(LocalTime time) { m_time = time; }
    // Calendar arithmetic: 23:59:59 plus one second is the next day's 00:00:00. No daylight
    // saving applies.
    void advance(std::chrono::seconds step);

private:
    LocalTime m_time;
};

} // namespace tablelink
