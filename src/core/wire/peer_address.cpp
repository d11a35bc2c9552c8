#include "core/wire/peer_address.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace tablelink {

namespace {

using Ipv4 = std::array<std::uint8_t, 4>;
using Ipv6 = std::array<std::uint16_t, 8>;

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

template <typename T> std::optional<T> parseNumber(std::string_view digits, int base, T max) {
    unsigned value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
    if (digits.empty() || ec != std::errc() || ptr != end || value > max)
        return std::nullopt;
    return static_cast<T>(value);
}

std::optional<Ipv4> parseIpv4(std::string_view text) {
    const auto parts = split(text, '.');
    if (parts.size() != 4)
        return std::nullopt;
    Ipv4 address{};
    for (std::size_t i = 0; i < 4; ++i) {
        if (parts[i].size() > 3)
            return std::nullopt;
        const auto octet = parseNumber<std::uint8_t>(parts[i], 10, 255);
        if (!octet)
            return std::nullopt;
        address[i] = *octet;
    }
    return address;
}

// Groups of up to four hex digits, one "::" for a run of zero groups, an IPv4 tail, and an
// optional zone ("%eth0") or brackets, which do not change the address.
std::optional<Ipv6> parseIpv6(std::string_view text) {
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    text = text.substr(0, text.find('%'));
    std::vector<std::uint16_t> head;
    std::vector<std::uint16_t> tail;
    bool compressed = false;
    const std::size_t gap = text.find("::");
    if (gap != std::string_view::npos) {
        compressed = true;
        if (text.find("::", gap + 1) != std::string_view::npos)
            return std::nullopt;
    }
    auto parseGroups = [](std::string_view part, std::vector<std::uint16_t>& groups) {
        if (part.empty())
            return true;
        const auto fields = split(part, ':');
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i + 1 == fields.size() && fields[i].find('.') != std::string_view::npos) {
                const auto v4 = parseIpv4(fields[i]);
                if (!v4)
                    return false;
                groups.push_back(static_cast<std::uint16_t>((*v4)[0] << 8 | (*v4)[1]));
                groups.push_back(static_cast<std::uint16_t>((*v4)[2] << 8 | (*v4)[3]));
                continue;
            }
            if (fields[i].size() > 4)
                return false;
            const auto group = parseNumber<std::uint16_t>(fields[i], 16, 0xffff);
            if (!group)
                return false;
            groups.push_back(*group);
        }
        return true;
    };
    if (compressed) {
        if (!parseGroups(text.substr(0, gap), head) || !parseGroups(text.substr(gap + 2), tail))
            return std::nullopt;
        if (head.size() + tail.size() > 7)
            return std::nullopt;
    } else if (!parseGroups(text, head) || head.size() != 8) {
        return std::nullopt;
    }
    Ipv6 address{};
    std::copy(head.begin(), head.end(), address.begin());
    std::copy(tail.begin(), tail.end(), address.end() - static_cast<std::ptrdiff_t>(tail.size()));
    return address;
}

// An IPv4 address written as IPv6 (::ffff:a.b.c.d) is the IPv4 address.
std::optional<Ipv4> asIpv4(std::string_view text) {
    if (const auto v4 = parseIpv4(text))
        return v4;
    const auto v6 = parseIpv6(text);
    if (!v6 || (*v6)[5] != 0xffff)
        return std::nullopt;
    for (std::size_t i = 0; i < 5; ++i) {
        if ((*v6)[i] != 0)
            return std::nullopt;
    }
    return Ipv4{static_cast<std::uint8_t>((*v6)[6] >> 8), static_cast<std::uint8_t>((*v6)[6]),
                static_cast<std::uint8_t>((*v6)[7] >> 8), static_cast<std::uint8_t>((*v6)[7])};
}

} // namespace

std::string addressKey(std::string_view address) {
    if (const auto v4 = asIpv4(address)) {
        return std::to_string((*v4)[0]) + '.' + std::to_string((*v4)[1]) + '.' +
               std::to_string((*v4)[2]) + '.' + std::to_string((*v4)[3]);
    }
    if (const auto v6 = parseIpv6(address)) {
        std::string key;
        for (std::size_t i = 0; i < v6->size(); ++i) {
            char digits[5];
            const auto [end, ec] = std::to_chars(digits, digits + 4, (*v6)[i], 16);
            key.append(i ? ":" : "").append(digits, end);
        }
        return key;
    }
    return std::string(address);
}

bool isLoopbackAddress(std::string_view address) {
    if (const auto v4 = asIpv4(address))
        return (*v4)[0] == 127;
    const auto v6 = parseIpv6(address);
    return v6 && *v6 == Ipv6{0, 0, 0, 0, 0, 0, 0, 1};
}

} // namespace tablelink
