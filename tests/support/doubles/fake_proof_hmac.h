#pragma once
// A stand-in for HMAC-SHA-256 that the core tests read: any key and message give bytes of their
// own, as the real one does, without a library for it.

#include "core/wire/password_proof.h"

#include <string>

namespace tablelink::fakes {

class FakeProofHmac final : public ProofHmac {
public:
    std::string hmacSha256(std::string_view key, std::string_view message) const override {
        return "H(" + std::string(key) + "|" + std::string(message) + ")";
    }
};

} // namespace tablelink::fakes
