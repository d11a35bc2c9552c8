#pragma once
// The limits mode of the relay benchmark: many simultaneous connections, and the per-connection
// bounds of the station (held input, unsent output) under a hostile client.

#include <string>

namespace tablelink::bench {

// Returns the process exit status: 0 when every bound held.
int runLimits(const std::string& tablelink, int clients);

} // namespace tablelink::bench
