/*
 * Turns a roll's seal into a short log suffix: the shortened commitment, then a verdict only when
 * one is known.
 */
#include "core/log/roll_seal.h"

#include "core/wire/roll_commitment.h"

namespace tablelink {

std::string rollSealMark(const RollSeal& seal) {
    std::string mark = " [" + seal.commitment.substr(0, kShownCommitmentDigits) + "]";
    if (seal.verified)
        mark += *seal.verified ? " ✔ 検証済み" : " ✘ 一致しません";
    return mark;
}

} // namespace tablelink
