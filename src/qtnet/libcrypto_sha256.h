#pragma once
// SHA-256 for the core (core/base/sha256.h), from OpenSSL's libcrypto.

#include "core/base/sha256.h"

namespace tablelink {

// One for the whole program; it holds no state.
const Sha256& libcryptoSha256();

} // namespace tablelink
