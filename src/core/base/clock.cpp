/*
 * Reads the system clock anew on each call and breaks the moment down into local time.
 */
#include "core/base/clock.h"

namespace tablelink {

LocalTime SystemClock::now() const {
    return localTimeOf(std::chrono::system_clock::now());
}

} // namespace tablelink
