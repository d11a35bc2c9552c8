#pragma once
// The server's wait between two broadcasts sent back to back: messages have no framing, so two
// that reach a client in one read would be taken as one.

#include <chrono>

namespace tablelink {

inline constexpr std::chrono::milliseconds kSendPause{100};

class Pause {
public:
    virtual ~Pause() = default;
    virtual void wait(std::chrono::milliseconds duration) = 0;
};

} // namespace tablelink
