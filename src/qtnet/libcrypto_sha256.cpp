/*
 * Wraps OpenSSL's one-shot SHA256() as the core's Sha256; libcryptoSha256() hands out one shared
 * object, built on the first call.
 */
#include "qtnet/libcrypto_sha256.h"

#include <openssl/sha.h>

namespace tablelink {

namespace {

class LibcryptoSha256 final : public Sha256 {
public:
    Digest digest(std::string_view bytes) const override {
        Digest digest{};
        SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
        return digest;
    }
};

} // namespace

const Sha256& libcryptoSha256() {
    static const LibcryptoSha256 sha256;
    return sha256;
}

} // namespace tablelink
