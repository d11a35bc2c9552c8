#pragma once
// The server socket of a station that only ever joins: a browser seat's station never serves.

#include "core/wire/sockets.h"

namespace tablelink {

class IdleServerSocket final : public ServerSocket {
public:
    void setEvents(ServerSocketEvents*) override {}
    bool isActive() const override { return false; }
    void open(std::int32_t) override {}
    void close() override {}
    std::uint16_t localPort() const override { return 0; }
    std::vector<Connection*> connections() const override { return {}; }
};

} // namespace tablelink
