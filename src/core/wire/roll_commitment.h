#pragma once
// The commitment to a secret roll that a tablelink server sends its tablelink stations when the
// roll is made, and the proof it publishes when the roll is revealed
// (docs/tablelink-exchanges.md):
//
//   commitment = lower-case hex of SHA-256(nonce || lines)
//
// where the nonce is 16 bytes from the system's random source, and lines are the UTF-8 bytes of
// the roll's revealed result lines as the reveal shows them without a tab or whisper prefix
// ("DiceBot : Alice (2D6) ＞ 7[3,4] ＞ 7 [公開 #1]"), joined by one line feed (0x0A) when a
// repeated roll gives several, none after the last. A reveal typed in a tab or a whisper shows
// each line with that prefix after "DiceBot : ", which the proof names apart from the lines.

#include "core/base/sha256.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

// What a server publishes at a reveal.
struct RollProof {
    std::string nonce;  // hex
    std::string prefix; // the reveal's tab and whisper prefix, "" for none
    std::vector<std::string> lines;
    bool operator==(const RollProof&) const = default;
};

// What a tablelink server tells its tablelink stations just before a secret roll's line: the
// commitment with the roll's first line to each, and also the proof with the first revealed one.
struct RollNote {
    int number = 0;
    std::string commitment;
    std::optional<RollProof> proof;
    bool operator==(const RollNote&) const = default;
};

// The Tablelink messages of the note: commitment, then proof when it has one.
std::string encodeRollNote(const RollNote& note);
// The number of a commitment or a proof: decimal, 1 to 999999999.
std::optional<int> rollNumberOf(std::string_view field);

inline constexpr std::size_t kRollNonceBytes = 16;
inline constexpr std::size_t kCommitmentHexDigits = 64;
// What a station shows of a commitment.
inline constexpr std::size_t kShownCommitmentDigits = 8;

// A fresh nonce, kRollNonceBytes raw bytes.
std::string newRollNonce();

// The bytes the commitment hashes.
std::string commitmentInput(std::string_view nonce, const std::vector<std::string>& lines);
// The commitment of `nonce` (raw bytes) and `lines`, in hex.
std::string commitmentOf(const Sha256& sha256, std::string_view nonce,
                         const std::vector<std::string>& lines);

// 64 hex digits, as a commitment is written.
bool isCommitmentHex(std::string_view hex);

// `line` of a proof as a reveal with `prefix` shows it: the prefix after "DiceBot : ".
std::string withRevealPrefix(std::string_view line, std::string_view prefix);

// Whether `nonceHex` and `lines` prove `commitment`.
bool provesCommitment(const Sha256& sha256, std::string_view commitment, std::string_view nonceHex,
                      const std::vector<std::string>& lines);

} // namespace tablelink
