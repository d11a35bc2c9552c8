#pragma once
// `tablelink verify FILE`: the secret rolls of a chat log saved as HTML, each checked against the
// proof its server published (core/log/sealed_log.h), one line per roll:
//   #3 [a1b2c3d4] verified: DiceBot : Alice (2D6) ＞ 7[3,4] ＞ 7 [公開 #3]
//   #4 [0f1e2d3c] mismatch
//   #5 [99aa77bb] not revealed

#include <iosfwd>
#include <string>

namespace tablelink {

// The largest file read: far above what a station's log (4 MiB of text) saves.
inline constexpr long long kMaxVerifiedFileBytes = 256LL * 1024 * 1024;

// 0 when no roll mismatches, 1 when one does, 2 when the file cannot be read or is no HTML log of
// tablelink (said on `err`).
int runVerifyCommand(const std::string& path, std::ostream& out, std::ostream& err);

} // namespace tablelink
