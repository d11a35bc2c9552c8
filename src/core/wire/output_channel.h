#pragma once

#include <cstddef>
#include <string_view>

namespace tablelink {

// Where one connection's paced output goes: its socket layer.
class OutputChannel {
public:
    virtual ~OutputChannel() = default;
    // Takes the whole of `bytes`; what the system cannot send at once is kept and sent in order.
    virtual void write(std::string_view bytes) = 0;
    // What the paced output holds back behind a pause now, not yet given to write(): memory the
    // connection costs as much as its unsent bytes. Never ends the connection from inside.
    virtual void heldBytesChanged(std::size_t /*heldBytes*/) {}
};

} // namespace tablelink
