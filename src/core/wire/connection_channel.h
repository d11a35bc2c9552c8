#pragma once

#include "core/wire/output_channel.h"
#include "core/wire/sockets.h"

namespace tablelink {

// A connection as the channel of its paced output. The socket layer keeps what the system has
// not taken yet and cuts off a reader that has stopped, so nothing counts as unsent here.
class ConnectionChannel : public OutputChannel {
public:
    explicit ConnectionChannel(Connection& connection) : m_connection(connection) {}

    void write(std::string_view bytes) override {
        if (m_connection.isOpen())
            m_connection.write(bytes);
    }
    std::size_t unsentBytes() const override { return 0; }

private:
    Connection& m_connection;
};

} // namespace tablelink
