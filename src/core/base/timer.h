#pragma once
// The core's sense of time: a monotonic clock and single-shot calls later on the same thread.
// The Qt layer implements it over its event loop; tests use a manual timer that they advance.

#include <chrono>
#include <cstdint>
#include <functional>

namespace tablelink {

class Timer {
public:
    using Id = std::uint64_t; // never 0, so that 0 can stand for "nothing scheduled"
    using Callback = std::function<void()>;

    virtual ~Timer() = default;
    // Time since an arbitrary origin; never goes back.
    virtual std::chrono::milliseconds now() const = 0;
    // Calls `callback` once, no earlier than `delay` from now, and never from inside this call.
    // Calls that fall due together run in the order they were scheduled.
    virtual Id callAfter(std::chrono::milliseconds delay, Callback callback) = 0;
    // A call that has run or has been cancelled already is ignored.
    virtual void cancel(Id id) = 0;
};

} // namespace tablelink
