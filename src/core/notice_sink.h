#pragma once
// Where this station's notices go: the chat log, the headless output, a test's record.

#include <string>

namespace tablelink {

class NoticeSink {
public:
    virtual ~NoticeSink() = default;
    virtual void notice(std::string text) = 0;
};

} // namespace tablelink
