#pragma once

#include <string_view>

namespace tablelink {

// Where one connection's paced output goes: its socket layer.
class OutputChannel {
public:
    virtual ~OutputChannel() = default;
    // Takes the whole of `bytes`; what the system cannot send at once is kept and sent in order.
    virtual void write(std::string_view bytes) = 0;
};

} // namespace tablelink
