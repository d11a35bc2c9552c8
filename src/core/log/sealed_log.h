#pragma once
// The secret rolls a saved HTML log holds, as the export writes them (log_export.cpp: the data-
// attributes of a line's <p>), each checked against its proof. The file is outside input: any
// bytes read without a crash, in time linear in their size; what does not read counts against
// the roll it names.

#include "core/base/sha256.h"

#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

// A roll mismatches when a revealed line of it does not prove its commitment, or when it is
// revealed under another commitment than the unrevealed roll of its number before it.
struct SealedRoll {
    enum class State { Verified, Mismatch, NotRevealed };
    int number = 0; // 0: a line whose number does not read
    std::string commitment;
    State state = State::NotRevealed;
    std::string revealedLine; // the first revealed line, when verified
};

struct SealedLog {
    bool isTablelinkLog = false; // an HTML log as tablelink saves it
    // Each roll by its number and commitment (a log may span tables, which number from 1 each),
    // in the order they first appear.
    std::vector<SealedRoll> rolls;
};

SealedLog readSealedLog(std::string_view html, const Sha256& sha256);

} // namespace tablelink
