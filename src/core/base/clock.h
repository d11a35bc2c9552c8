#pragma once
// Where the station's log takes the time of a line from: the system's local time, or a clock a
// test sets and steps (FixedClock).

#include "core/base/local_time.h"

namespace tablelink {

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    LocalTime now() const override;
};

} // namespace tablelink
