#pragma once
// A peer's address as the socket layer writes it (dotted IPv4, IPv6 text, an IPv4 address mapped
// into IPv6): the same address always gives the same key, whichever of its forms came.

#include <string>
#include <string_view>

namespace tablelink {

// Dotted IPv4 for IPv4 and mapped addresses, the system's IPv6 text (inet_ntop) for other IPv6
// addresses, and the text itself when it is neither.
std::string addressKey(std::string_view address);

// 127.0.0.0/8, ::1, and 127.0.0.0/8 mapped into IPv6.
bool isLoopbackAddress(std::string_view address);

} // namespace tablelink
