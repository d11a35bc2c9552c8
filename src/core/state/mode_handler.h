#pragma once
// What the user starts that server and client each do their own way. Station hands these to the
// handler of the current mode, so that the choice of mode is made in one place.

#include <string>

namespace tablelink {

class ModeHandler {
public:
    virtual ~ModeHandler() = default;
    // `line` already names its sender.
    virtual void sendChatLine(const std::string& line) = 0;
    virtual void announceOwnName() = 0;
    virtual void leave() = 0;
};

} // namespace tablelink
