#pragma once
// The commitments and proofs of secret rolls a station's tablelink server sent it (its own, at the
// serving station), which seal the lines of those rolls as they are appended: the commitment on
// the line that tells of a roll and on its result lines, the check of the proof on a revealed
// line (core/log/roll_seal.h). For one table: a new mode starts empty.

#include "core/base/sha256.h"
#include "core/log/roll_seal.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

class RollSeals {
public:
    // As many as the serving station keeps secret results, and a bound on the proofs' bytes.
    static constexpr std::size_t MaxRolls = 1000;
    static constexpr std::size_t MaxProofBytes = 4 * 1024 * 1024;

    // Without SHA-256 nothing is sealed, and the station offers no commitments to its server.
    void setSha256(const Sha256* sha256) { m_sha256 = sha256; }
    bool checks() const { return m_sha256 != nullptr; }

    // The first commitment to a number stays: a server cannot commit to another result later.
    void commit(int number, std::string commitment);
    // The proof of a revealed roll, checked against its commitment once; one without a
    // commitment is kept for nothing. A roll revealed again (in another tab, say) brings the
    // same proof with that reveal's prefix, which its lines are shown with.
    void prove(int number, RollProof proof);
    // The seal of `line`, none for a line of no committed roll.
    std::shared_ptr<const RollSeal> sealOf(std::string_view line) const;
    void clear();

private:
    struct Roll {
        std::string commitment;
        std::optional<RollProof> proof;
        bool proved = false;
        std::vector<std::string> laterPrefixes; // of the reveals after the first
    };

    void dropOldest();

    const Sha256* m_sha256 = nullptr;
    std::map<int, Roll> m_rolls;
    std::size_t m_proofBytes = 0;
};

} // namespace tablelink
