/*
 * Parses an address text into its binary form and writes it back, so that different spellings of
 * one address end as one key. Both public functions go through parseAddress, which turns mapped
 * IPv4 into IPv4 before they choose by family.
 */
#include "core/wire/peer_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <optional>
#include <variant>

namespace tablelink {

namespace {

using Address = std::variant<in_addr, in6_addr>;

// The socket layer may write brackets or a zone ("fe80::1%eth0"); neither changes the address.
std::optional<Address> parseAddress(std::string_view text) {
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    text = text.substr(0, text.find('%'));
    // inet_pton needs a terminating zero, which a string_view does not promise.
    const std::string literal(text);
    in_addr v4{};
    if (::inet_pton(AF_INET, literal.c_str(), &v4) == 1)
        return v4;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, literal.c_str(), &v6) == 1) {
        // An IPv4 address written as IPv6 (::ffff:a.b.c.d) is the IPv4 address.
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            // The IPv4 address is the last four of the sixteen bytes, already in the network order
            // s_addr holds.
            std::copy_n(v6.s6_addr + 12, 4, reinterpret_cast<unsigned char*>(&v4.s_addr));
            return v4;
        }
        return v6;
    }
    return std::nullopt;
}

std::string written(const in_addr& address) {
    char text[INET_ADDRSTRLEN];
    return ::inet_ntop(AF_INET, &address, text, sizeof text);
}

std::string written(const in6_addr& address) {
    char text[INET6_ADDRSTRLEN];
    return ::inet_ntop(AF_INET6, &address, text, sizeof text);
}

} // namespace

std::string addressKey(std::string_view address) {
    const std::optional<Address> parsed = parseAddress(address);
    // The text comes back as given, with its brackets and zone, not as parseAddress trimmed it.
    if (!parsed)
        return std::string(address);
    if (const auto* v4 = std::get_if<in_addr>(&*parsed))
        return written(*v4);
    in6_addr v6 = std::get<in6_addr>(*parsed);
    if (IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_LINKLOCAL(&v6))
        return written(v6);
    // Clears the lower 64 bits, so 2001:db8:1:2:a:b:c:d gives "2001:db8:1:2::/64".
    std::fill(v6.s6_addr + 8, v6.s6_addr + 16, 0);
    return written(v6) + "/64";
}

bool isLoopbackAddress(std::string_view address) {
    const std::optional<Address> parsed = parseAddress(address);
    if (!parsed)
        return false;
    if (const auto* v4 = std::get_if<in_addr>(&*parsed))
        return (ntohl(v4->s_addr) >> 24) == 127;
    return IN6_IS_ADDR_LOOPBACK(&std::get<in6_addr>(*parsed));
}

} // namespace tablelink
