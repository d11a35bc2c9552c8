#pragma once

#include "core/wire/output_channel.h"
#include "core/wire/sockets.h"

namespace tablelink {

// A connection as the channel of its paced output; the socket layer keeps what the system has
// not taken yet. A connection that has closed takes nothing.
class ConnectionChannel : public OutputChannel {
public:
    explicit ConnectionChannel(Connection& connection) : m_connection(connection) {}

    void write(std::string_view bytes) override {
        if (m_connection.isOpen())
            m_connection.write(bytes);
    }
    void heldBytesChanged(std::size_t heldBytes) override {
        if (m_connection.isOpen())
            m_connection.setHeldBytes(heldBytes);
    }

private:
    Connection& m_connection;
};

} // namespace tablelink
