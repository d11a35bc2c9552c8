/*
 * Builds the text a proof is computed over, turns its HMAC into hex and compares two proofs.
 * Nothing is kept between calls, so the checking side must recompute with the same password, kind
 * and nonce.
 */
#include "core/wire/password_proof.h"

#include "core/base/hex_text.h"

namespace tablelink {

std::string_view proofPurpose(PasswordKind kind) {
    return kind == PasswordKind::Table ? "table" : "gm";
}

std::string proofMessage(PasswordKind kind, std::string_view nonce) {
    // Kind Table with nonce ab12 gives "tablelink-proof,table,ab12".
    std::string message = "tablelink-proof,";
    message += proofPurpose(kind);
    message += ',';
    message += nonce;
    return message;
}

std::string passwordProof(const ProofHmac& hmac, std::string_view password, PasswordKind kind,
                          std::string_view nonce) {
    return hexOf(hmac.hmacSha256(password, proofMessage(kind, nonce)));
}

// Only the length may show: every proof has the same one.
bool sameProof(std::string_view given, std::string_view expected) {
    // An empty expected proof matches nothing, not even an empty answer.
    if (given.size() != expected.size() || expected.empty())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}

std::string newProofNonce() {
    return newRandomHex128();
}

} // namespace tablelink
