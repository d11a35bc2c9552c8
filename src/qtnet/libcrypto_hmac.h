#pragma once
// The HMAC-SHA-256 of a password's proof, by OpenSSL's libcrypto, for the core's station.

#include "core/wire/password_proof.h"

namespace tablelink {

class LibcryptoHmac final : public ProofHmac {
public:
    std::string hmacSha256(std::string_view key, std::string_view message) const override;
};

} // namespace tablelink
