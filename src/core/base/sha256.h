#pragma once
// SHA-256, which the front ends' network library gives the core (qtnet: libcrypto), so that the
// core itself links no cryptography. Without one a station neither commits nor checks secret rolls.

#include <array>
#include <cstdint>
#include <string_view>

namespace tablelink {

class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    virtual ~Sha256() = default;
    virtual Digest digest(std::string_view bytes) const = 0;
};

} // namespace tablelink
