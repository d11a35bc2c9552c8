#pragma once
// The waits of a client that reconnects by itself: 1, 2, 4, 8 and 16 seconds, then every 30
// seconds for as long as it tries. A connection the server lists the station on starts the
// count again.

#include <chrono>

namespace tablelink {

class ReconnectSchedule {
public:
    // The wait before the next try; each call counts one try.
    std::chrono::seconds nextDelay();
    // The connection succeeded: the next loss waits 1 second again.
    void reset() { m_tries = 0; }
    // Tries counted since the last reset, for the notice of each try.
    int tries() const { return m_tries; }

private:
    int m_tries = 0;
};

} // namespace tablelink
