/*
 * Keeps for each secret roll, by its number, first the commitment and later the proof, and judges
 * from the two whether a revealed line is what was committed to. commit() has to come before
 * prove(), which ignores a number it does not know; sealOf() then looks a chat line up by the
 * number in it and changes nothing. Without m_sha256 no roll is stored, so sealOf() gives null.
 */
#include "core/state/roll_seals.h"

#include "core/dice/dice_bot_text.h"
#include "core/wire/roll_commitment.h"

#include <algorithm>
#include <utility>

namespace tablelink {

namespace {

// prove() adds these bytes and dropOldest() takes them off again: both must count alike, or
// m_proofBytes drifts from what is held.
std::size_t bytesOf(const RollProof& proof, const std::vector<std::string>& laterPrefixes) {
    std::size_t bytes = proof.nonce.size() + proof.prefix.size();
    for (const std::string& line : proof.lines)
        bytes += line.size();
    for (const std::string& prefix : laterPrefixes)
        bytes += prefix.size();
    return bytes;
}

} // namespace

void RollSeals::commit(int number, std::string commitment) {
    // The first commitment for a number stands; if a later one could replace it, it would no
    // longer bind the roll.
    if (!m_sha256 || !isCommitmentHex(commitment) || m_rolls.contains(number))
        return;
    m_rolls[number].commitment = std::move(commitment);
    dropOldest();
}

void RollSeals::prove(int number, RollProof proof) {
    const auto it = m_rolls.find(number);
    if (!m_sha256 || it == m_rolls.end())
        return;
    Roll& roll = it->second;
    if (roll.proof) {
        // The same roll shown again under another prefix: nonce and lines are unchanged, so
        // `proved` still holds and just the prefix is added, up to 16 of them. Any other second
        // proof is ignored, even when the first one failed.
        if (proof.nonce == roll.proof->nonce && proof.lines == roll.proof->lines &&
            proof.prefix != roll.proof->prefix && roll.laterPrefixes.size() < 16) {
            m_proofBytes += proof.prefix.size();
            roll.laterPrefixes.push_back(std::move(proof.prefix));
        }
        return;
    }
    roll.proved = provesCommitment(*m_sha256, roll.commitment, proof.nonce, proof.lines);
    m_proofBytes += bytesOf(proof, {});
    roll.proof = std::move(proof);
    dropOldest();
}

// Numbers rise with the rolls, so the smallest is the oldest.
void RollSeals::dropOldest() {
    while (!m_rolls.empty() && (m_rolls.size() > MaxRolls || m_proofBytes > MaxProofBytes)) {
        const Roll& oldest = m_rolls.begin()->second;
        // A roll still without a proof frees no bytes, so the loop may have to go on to the next.
        if (oldest.proof)
            m_proofBytes -= bytesOf(*oldest.proof, oldest.laterPrefixes);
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
    // Lines of another form carry the commitment alone and leave `verified` as RollSeal sets it.
    if (secret->form == SecretLineNumber::Form::Revealed) {
        // A revealed line without a proof, or one the proof does not hold, is not the roll's.
        seal->verified = false;
        if (!roll.proof)
            return seal;
        seal->proof = roll.proof;
        std::vector<std::string> prefixes{roll.proof->prefix};
        prefixes.insert(prefixes.end(), roll.laterPrefixes.begin(), roll.laterPrefixes.end());
        for (const std::string& prefix : prefixes) {
            const auto shown = [&](const std::string& proved) {
                return withRevealPrefix(proved, prefix) == line;
            };
            if (std::any_of(roll.proof->lines.begin(), roll.proof->lines.end(), shown)) {
                // Matching a proved line is not enough: the proof must also have held against the
                // commitment.
                seal->verified = roll.proved;
                seal->proof->prefix = prefix; // the one this line is shown with
                break;
            }
        }
    }
    return seal;
}

void RollSeals::clear() {
    m_rolls.clear();
    m_proofBytes = 0;
}

} // namespace tablelink
