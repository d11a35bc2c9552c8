#pragma once
// A peer's writes as a test plays them to a station: reads of its choosing, silences between
// them and the end of its connection.

#include <chrono>
#include <string>
#include <utility>

namespace tablelink::test {

// One read of the peer's, a silence, or the end of its connection.
struct Step {
    std::string bytes;
    std::chrono::milliseconds silence{0};
    bool close = false;
};

inline Step read(std::string bytes) {
    return {std::move(bytes)};
}
inline Step wait(std::chrono::milliseconds silence) {
    return {{}, silence};
}
inline Step closeIt() {
    return {{}, {}, true};
}

} // namespace tablelink::test
