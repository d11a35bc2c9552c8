#pragma once
// What a station knows of a secret roll's commitment on a line of its log: on the line that tells
// of the roll (and on the few's result lines) the commitment, on a revealed result line also the
// proof its server published and whether the line was proved (core/wire/roll_commitment.h).

#include "core/wire/roll_commitment.h"

#include <optional>
#include <string>

namespace tablelink {

struct RollSeal {
    int number = 0;
    std::string commitment; // hex, as the server committed to it
    // On a revealed result line: true when the proof matches the commitment and holds this line.
    std::optional<bool> verified;
    // On a revealed result line whose server published the proof.
    std::optional<RollProof> proof;
    bool operator==(const RollSeal&) const = default;
};

// The marks a station shows after a line with a seal: the commitment's first digits
// (" [a1b2c3d4]"), and after a revealed line " ✔ 検証済み" or " ✘ 一致しません" besides.
std::string rollSealMark(const RollSeal& seal);

} // namespace tablelink
