#pragma once
// Why an opening failed, as far as the system said: what a front end needs to name the cause and
// the next step beside the error text itself.

#include <cstdint>
#include <string>

namespace tablelink {

struct OpeningTrouble {
    enum class Cause {
        PortInUse,     // serving: another program listens there
        PortForbidden, // serving: a port below 1024 without the right to it
        Refused,       // joining: the address answered, nothing listens on the port
        Unreachable,   // joining: no answer, or no way to the address
        TimedOut,      // joining: no answer in time
        HostNotFound,  // joining: the name has no address
    };
    Cause cause = Cause::Refused;
    std::string host; // as typed; empty when serving
    std::uint16_t port = 0;
};

} // namespace tablelink
