#pragma once
// Every limit the server applies to its connections, with the numbers it starts with.

#include "core/server/rate_limiter.h"
#include "core/wire/output_limits.h"

#include <chrono>
#include <cstddef>

namespace tablelink {

struct ServerLimits {
    std::size_t maxConnections = 500;              // all connections, joined or not; 0: none
    std::size_t maxConnectionsPerAddress = 16;     // loopback addresses exempt; 0: none
    std::chrono::milliseconds joinTimeout{30'000}; // from accept to AddUser; 0: none
    RateLimit renames{5, 10};
    RateLimit chatLines{20, 40};
    // Not a limit on what a connection may do but what keeps memory bounded when a reader stops,
    // so off() keeps it.
    OutputLimits output;

    // `serve --no-limits`: a flood is what the relay benchmark is for.
    static ServerLimits off() {
        return {0, 0, std::chrono::milliseconds{0}, RateLimit::off(), RateLimit::off(), {}};
    }
};

} // namespace tablelink
