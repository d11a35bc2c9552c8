#pragma once
// A stand-in for SHA-256 in the core's tests, which link no cryptography: every byte of the input
// changes the digest, which is all the checks of a commitment need from it there. The loopback
// tests use libcrypto's.

#include "core/base/sha256.h"

#include <cstdint>

namespace tablelink::fakes {

class FoldingDigest final : public Sha256 {
public:
    Digest digest(std::string_view bytes) const override {
        Digest digest{};
        std::uint64_t state = 1469598103934665603ULL; // FNV-1a over the bytes, then spread
        for (const char c : bytes)
            state = (state ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        for (std::size_t i = 0; i < digest.size(); ++i) {
            state = (state ^ i) * 1099511628211ULL;
            digest[i] = static_cast<std::uint8_t>(state >> 56);
        }
        return digest;
    }
};

} // namespace tablelink::fakes
