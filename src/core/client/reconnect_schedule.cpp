#include "core/client/reconnect_schedule.h"

#include <algorithm>

namespace tablelink {

namespace {

constexpr std::chrono::seconds kFirstDelay{1};
constexpr std::chrono::seconds kLongestDelay{30};
// The sixth wait, 32 seconds doubled, is already past the longest.
constexpr int kDoublings = 5;

} // namespace

std::chrono::seconds ReconnectSchedule::nextDelay() {
    const int doublings = std::min(m_tries, kDoublings);
    ++m_tries;
    return std::min(kFirstDelay * (1 << doublings), kLongestDelay);
}

} // namespace tablelink
