#pragma once
// Bytes written as lower-case hex digits, as tokens, nonces, proofs and commitments travel.

#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

std::string hexOf(std::string_view bytes);
// None for text that is not an even number of hex digits (either case).
std::optional<std::string> bytesOfHex(std::string_view hex);
// 16 bytes from the system's random source, in hex: what a token or nonce needs to be unguessable.
std::string newRandomHex128();

} // namespace tablelink
