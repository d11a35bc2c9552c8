#include "core/state/roll_seals.h"

#include "core/dice/dice_bot_text.h"
#include "core/wire/roll_commitment.h"

#include <algorithm>
#include <utility>

namespace tablelink {

namespace {

std::size_t bytesOf(const RollProof& proof) {
    std::size_t bytes = proof.nonce.size() + proof.prefix.size();
    for (const std::string& line : proof.lines)
        bytes += line.size();
    return bytes;
}

} // namespace

void RollSeals::commit(int number, std::string commitment) {
    if (!m_sha256 || !isCommitmentHex(commitment) || m_rolls.contains(number))
        return;
    m_rolls[number].commitment = std::move(commitment);
    dropOldest();
}

void RollSeals::prove(int number, RollProof proof) {
    const auto it = m_rolls.find(number);
    if (!m_sha256 || it == m_rolls.end() || it->second.proof)
        return;
    Roll& roll = it->second;
    roll.proved = provesCommitment(*m_sha256, roll.commitment, proof.nonce, proof.lines);
    m_proofBytes += bytesOf(proof);
    roll.proof = std::move(proof);
    dropOldest();
}

// Numbers rise with the rolls, so the smallest is the oldest.
void RollSeals::dropOldest() {
    while (!m_rolls.empty() && (m_rolls.size() > MaxRolls || m_proofBytes > MaxProofBytes)) {
        if (const auto& proof = m_rolls.begin()->second.proof)
            m_proofBytes -= bytesOf(*proof);
        m_rolls.erase(m_rolls.begin());
    }
}

std::shared_ptr<const RollSeal> RollSeals::sealOf(std::string_view line) const {
    if (m_rolls.empty())
        return nullptr;
    const std::optional<SecretLineNumber> secret = secretLineNumber(line);
    if (!secret)
        return nullptr;
    const auto it = m_rolls.find(secret->number);
    if (it == m_rolls.end())
        return nullptr;
    const Roll& roll = it->second;
    auto seal = std::make_shared<RollSeal>();
    seal->number = secret->number;
    seal->commitment = roll.commitment;
    if (secret->form == SecretLineNumber::Form::Revealed) {
        // A revealed line without a proof, or one the proof does not hold, is not the roll's.
        const auto shown = [&](const std::string& proved) {
            return withRevealPrefix(proved, roll.proof->prefix) == line;
        };
        seal->verified = roll.proof && roll.proved &&
                         std::any_of(roll.proof->lines.begin(), roll.proof->lines.end(), shown);
        seal->proof = roll.proof;
    }
    return seal;
}

void RollSeals::clear() {
    m_rolls.clear();
    m_proofBytes = 0;
}

} // namespace tablelink
