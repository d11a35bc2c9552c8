/*
 * Turns the text of an address into a QHostAddress, and that into the socket address to bind.
 * listenAddressFromText() settles the family, and listenEndpoint() then picks ipv4At() or ipv6At()
 * by it, which set the length and family to match the structure they write into the storage.
 */
#include "qtnet/listen_address.h"

#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <string>

namespace tablelink {

namespace {

ListenEndpoint ipv6At(const in6_addr& address, std::uint32_t scope, std::uint16_t port,
                      bool v6Only) {
    ListenEndpoint endpoint;
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&endpoint.address);
    in6->sin6_family = AF_INET6;
    in6->sin6_addr = address;
    in6->sin6_scope_id = scope;
    // The port goes in network byte order; the address bytes are in it already.
    in6->sin6_port = htons(port);
    endpoint.length = sizeof(sockaddr_in6);
    endpoint.family = AF_INET6;
    endpoint.v6Only = v6Only;
    return endpoint;
}

ListenEndpoint ipv4At(std::uint32_t address, std::uint16_t port) {
    ListenEndpoint endpoint;
    auto* in = reinterpret_cast<sockaddr_in*>(&endpoint.address);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = htonl(address);
    in->sin_port = htons(port);
    endpoint.length = sizeof(sockaddr_in);
    endpoint.family = AF_INET;
    endpoint.v6Only = true;
    return endpoint;
}

// A zone by interface name or number; 0 when the system has no such interface, which bind then
// refuses for a link-local address.
std::uint32_t scopeIndex(const QString& zone) {
    if (zone.isEmpty())
        return 0;
    bool numeric = false;
    const std::uint32_t number = zone.toUInt(&numeric);
    // A number is taken as the index itself, so "3" needs no lookup, while "eth0" does.
    return numeric ? number : ::if_nametoindex(zone.toLocal8Bit().constData());
}

} // namespace

std::optional<QHostAddress> listenAddressFromText(std::string_view text) {
    QString literal = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // "[::1]" becomes "::1"; "[]" is too short to be stripped and fails as an address below.
    if (literal.size() > 2 && literal.startsWith(QLatin1Char('[')) &&
        literal.endsWith(QLatin1Char(']')))
        literal = literal.sliced(1, literal.size() - 2);
    QHostAddress address;
    if (literal.isEmpty() || !address.setAddress(literal))
        return std::nullopt;
    // Qt would take "::" for 0.0.0.0 too: only ::ffff:a.b.c.d is an IPv4 address.
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        in6_addr in6{};
        std::memcpy(&in6, bytes.c, sizeof in6);
        if (IN6_IS_ADDR_V4MAPPED(&in6))
            return QHostAddress(address.toIPv4Address());
    }
    return address;
}

ListenEndpoint listenEndpoint(const std::optional<QHostAddress>& address, std::uint16_t port) {
    // Only this case leaves v6Only false: "::" given as an address goes to the last line and takes
    // IPv6 alone.
    if (!address)
        return ipv6At(in6addr_any, 0, port, false);
    if (address->protocol() == QAbstractSocket::IPv4Protocol)
        return ipv4At(address->toIPv4Address(), port);
    const Q_IPV6ADDR bytes = address->toIPv6Address();
    in6_addr in6{};
    std::memcpy(&in6, bytes.c, sizeof in6);
    return ipv6At(in6, scopeIndex(address->scopeId()), port, true);
}

ListenEndpoint ipv4Endpoint(std::uint16_t port) {
    return ipv4At(INADDR_ANY, port);
}

} // namespace tablelink
