#pragma once
// A peer's address as the socket layer writes it (dotted IPv4, IPv6 text, an IPv4 address mapped
// into IPv6, as a dual-stack socket reports its IPv4 peers): the same address always gives the
// same key, whichever of its forms came.

#include <string>
#include <string_view>

namespace tablelink {

// The key the limits per address count a peer under: the dotted IPv4 address for IPv4 and mapped
// addresses; for other IPv6 addresses their /64 ("2001:db8:1:2::/64"), what one household or
// one server is given, so that a host cannot dodge a limit by taking the next address of its own
// network. Loopback and link-local addresses are kept whole ("::1", "fe80::1"): every host on a
// link has the same link-local /64. A text that is no address is kept as it is.
std::string addressKey(std::string_view address);

// 127.0.0.0/8, ::1, and 127.0.0.0/8 mapped into IPv6.
bool isLoopbackAddress(std::string_view address);

} // namespace tablelink
