#pragma once
// What the user starts that server and client each do their own way. Station hands these to the
// handler of the current mode, so that the choice of mode is made in one place.

#include <string>

namespace tablelink {

// A chat line that already names its sender, and the closed "Message" that carries it.
struct OutgoingLine {
    std::string line;
    std::string message;
};

class ModeHandler {
public:
    virtual ~ModeHandler() = default;
    virtual void sendChatLine(const OutgoingLine& line) = 0;
    virtual void announceOwnName() = 0;
    virtual void leave() = 0;
};

} // namespace tablelink
