#pragma once

#include "core/base/pause.h"

namespace tablelink {

// Blocks the calling thread: while the server pauses, no other event is handled.
class ThreadPause : public Pause {
public:
    void wait(std::chrono::milliseconds duration) override;
};

} // namespace tablelink
