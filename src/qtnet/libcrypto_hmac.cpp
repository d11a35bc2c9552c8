#include "qtnet/libcrypto_hmac.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

namespace tablelink {

std::string LibcryptoHmac::hmacSha256(std::string_view key, std::string_view message) const {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // An empty key is still a key; HMAC takes a null pointer for it as none.
    static const unsigned char kNoKey = 0;
    const void* keyBytes = key.empty() ? &kNoKey : static_cast<const void*>(key.data());
    if (HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(),
             &length) == nullptr)
        return {}; // matches no proof: sameProof takes no empty one
    return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

} // namespace tablelink
