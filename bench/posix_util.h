#pragma once
// Small POSIX helpers shared by the benchmarks and the soak: clocks, loopback sockets, limits.

#include "core/base/descriptor_limit.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace tablelink::bench {

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t monotonicNs();

// A port on 127.0.0.1 that was free a moment ago (bound to port 0, then released).
std::uint16_t freeLoopbackPort();

// A non-blocking TCP socket with TCP_NODELAY, connecting to 127.0.0.1:port. Throws on failure
// to create it; the connection itself completes (or fails) later. A receive buffer size other
// than 0 is set before connecting.
// `sourceHost` other than 0 connects from 127.0.0.sourceHost: another address to the server.
int connectLoopback(std::uint16_t port, int receiveBuffer = 0, int sourceHost = 0);
// Same, but waits (bounded) until connected; returns -1 when it could not connect in time.
int connectLoopbackWait(std::uint16_t port, int timeoutMs, int receiveBuffer = 0,
                        int sourceHost = 0);

// Sends everything or fails (for short control messages on a blocking-ish path). Returns false
// when the peer is gone.
bool sendAll(int fd, const char* data, std::size_t size, int timeoutMs);

// Closes with an abortive reset (SO_LINGER 0): the peer sees a reset, not an orderly end.
void closeWithReset(int fd);

// Resident set of a process in KiB (VmRSS), -1 when it cannot be read.
long residentKiB(pid_t pid);
// User plus system CPU time a process has used, in seconds (-1 when it cannot be read).
double cpuSeconds(pid_t pid);

// Throws std::runtime_error with the errno text.
[[noreturn]] void throwErrno(const std::string& what);

} // namespace tablelink::bench
