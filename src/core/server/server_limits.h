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
    // At a table with a password, from accept to the proof. Not a limit that off() lifts: an
    // unmodified station never proves, and would hold its seat for good.
    std::chrono::milliseconds proofTimeout{10'000};
    // Joins from one address within joinWindow, loopback included: a table reached through a
    // tunnel sees every player as loopback. 0: none.
    std::size_t joinsPerAddress = 5;
    std::chrono::milliseconds joinWindow{10'000};
    RateLimit renames{5, 10};
    RateLimit chatLines{20, 40};
    // Dice commands among the chat lines: a roll costs the server far more than a line.
    RateLimit rolls{5, 10};
    // The bytes of one connection's chat lines: 64 KiB a second over ten seconds.
    RateLimit chatBytes{64 * 1024, 640 * 1024};
    // All connections' chat bytes together; past it the heaviest senders wait first.
    RateLimit tableChatBytes{1024 * 1024, 1024 * 1024};
    // Not a limit on what a connection may do but what keeps memory bounded when a reader stops,
    // so off() keeps it.
    OutputLimits output;

    // `serve --no-limits`: a flood is what the relay benchmark is for.
    static ServerLimits off() {
        ServerLimits limits;
        limits.maxConnections = 0;
        limits.maxConnectionsPerAddress = 0;
        limits.joinTimeout = std::chrono::milliseconds{0};
        limits.joinsPerAddress = 0;
        limits.renames = RateLimit::off();
        limits.chatLines = RateLimit::off();
        limits.rolls = RateLimit::off();
        limits.chatBytes = RateLimit::off();
        limits.tableChatBytes = RateLimit::off();
        return limits;
    }
};

} // namespace tablelink
