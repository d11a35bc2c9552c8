#pragma once
// The one address `serve --listen` restricts a server to, and the socket address a server
// binds: without one, every local address of IPv6 and IPv4 on one socket, whose IPv4 peers
// arrive as IPv4 addresses mapped into IPv6.

#include <QHostAddress>

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tablelink {

// An IPv4 or IPv6 literal, an IPv6 one also in brackets or with its zone ("fe80::1%eth0");
// nothing for anything else. An IPv4 address mapped into IPv6 is the IPv4 address, which its
// peers connect to. "0.0.0.0" and "::" stand for every local address of their family.
std::optional<QHostAddress> listenAddressFromText(std::string_view text);

struct ListenEndpoint {
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = AF_INET6;
    // One family only: false for the socket that takes both.
    bool v6Only = false;
};

// `address` at `port`; none: both families on every local address.
ListenEndpoint listenEndpoint(const std::optional<QHostAddress>& address, std::uint16_t port);
// Every local IPv4 address, for a system without IPv6.
ListenEndpoint ipv4Endpoint(std::uint16_t port);

} // namespace tablelink
