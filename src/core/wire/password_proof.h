#pragma once
// How a station proves it knows a password without sending it: the server gives each seat a
// fresh nonce, the station answers with HMAC-SHA-256(password, "tablelink-proof,PURPOSE,NONCE").
// The purpose keeps a proof of the table's password from passing for the game master's when the
// two are the same; the nonce is the seat's alone and good for one answer.

#include "core/base/password_request.h"

#include <string>
#include <string_view>

namespace tablelink {

// What a serving station with a table's password sends every newcomer at once: the one line an
// unmodified station shows before it is closed, and, ending in a line feed as every message of a
// tablelink server does, a tablelink client's cue to say hello, which it does not show.
inline constexpr std::string_view kProtectedTableLine =
    "DiceBot : この卓はパスワードで保護されています";

// HMAC-SHA-256, computed where a library for it is linked (qtnet) and handed to the station:
// the core computes no digest itself.
class ProofHmac {
public:
    virtual ~ProofHmac() = default;
    // The 32 bytes of HMAC-SHA-256 of `message` under `key`.
    virtual std::string hmacSha256(std::string_view key, std::string_view message) const = 0;
};

// The word of a proof's purpose on the wire: "table" or "gm".
std::string_view proofPurpose(PasswordKind kind);
// What the proof of `kind` for `nonce` is computed over.
std::string proofMessage(PasswordKind kind, std::string_view nonce);
// The proof as it travels: the HMAC in lowercase hex.
std::string passwordProof(const ProofHmac& hmac, std::string_view password, PasswordKind kind,
                          std::string_view nonce);
// Whether `given` is `expected`, in a time that does not tell where they differ.
bool sameProof(std::string_view given, std::string_view expected);
// 128 bits from the system's random source, as hex.
std::string newProofNonce();

} // namespace tablelink
