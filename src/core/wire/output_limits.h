#pragma once

#include <chrono>
#include <cstddef>

namespace tablelink {

// A reader is taken to have stopped when unsent output stays above `stalledBytes` with no
// progress for `stallTimeout`, or exceeds `maxBytes` beyond the one message in flight. A server
// holds at most `totalBytes` unsent for all its connections together, what waits behind a pause
// included: beyond it, the readers that stopped longest ago go first. Zero turns a rule off.
struct OutputLimits {
    std::size_t stalledBytes = 1024 * 1024;
    std::chrono::milliseconds stallTimeout{10'000};
    std::size_t maxBytes = 8 * 1024 * 1024;
    std::size_t totalBytes = 256 * 1024 * 1024;

    static OutputLimits off() { return {0, std::chrono::milliseconds{0}, 0, 0}; }
};

} // namespace tablelink
