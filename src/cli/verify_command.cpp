/*
 * Checks the secret rolls of a saved HTML log and prints one line for each. The file is read into
 * memory, readSealedLog parses it and settles the state of each roll using SHA-256 from libcrypto,
 * and the loop only words those states. Status 2 means the file could not be judged, 1 that at
 * least one roll mismatches, and 0 anything else, unrevealed rolls included.
 */
#include "cli/verify_command.h"

#include "core/base/line_text.h"
#include "core/log/sealed_log.h"
#include "core/wire/roll_commitment.h"
#include "qtnet/libcrypto_sha256.h"

#include <QFile>

#include <ostream>

namespace tablelink {

namespace {

std::string stateText(const SealedRoll& roll) {
    switch (roll.state) {
    case SealedRoll::State::Verified:
        return "verified: " + lineText(roll.revealedLine);
    // Leaves the switch for the final return, which also catches a value outside the enumerators.
    case SealedRoll::State::Mismatch:
        break;
    case SealedRoll::State::NotRevealed:
        return "not revealed";
    }
    return "mismatch";
}

} // namespace

int runVerifyCommand(const std::string& path, std::ostream& out, std::ostream& err) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        err << "tablelink: verify: " << path << ": " << file.errorString().toStdString() << '\n';
        return 2;
    }
    if (file.size() > kMaxVerifiedFileBytes) {
        err << "tablelink: verify: " << path << ": larger than "
            << kMaxVerifiedFileBytes / (1024 * 1024) << " MiB, no saved log of tablelink\n";
        return 2;
    }
    // The cap bounds memory even if the file grows after the size check.
    const QByteArray bytes = file.read(kMaxVerifiedFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        err << "tablelink: verify: " << path << ": " << file.errorString().toStdString() << '\n';
        return 2;
    }
    const SealedLog log =
        readSealedLog(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                      libcryptoSha256());
    if (!log.isTablelinkLog) {
        err << "tablelink: verify: " << path << ": no chat log saved as HTML by tablelink\n";
        return 2;
    }
    // Only a remark: with no rolls the loop does nothing and the status stays 0.
    if (log.rolls.empty())
        err << "tablelink: verify: " << path << ": no secret roll with a commitment\n";
    bool mismatch = false;
    for (const SealedRoll& roll : log.rolls) {
        mismatch = mismatch || roll.state == SealedRoll::State::Mismatch;
        const std::string shown =
            roll.commitment.empty() ? "?" : roll.commitment.substr(0, kShownCommitmentDigits);
        out << '#' << (roll.number > 0 ? std::to_string(roll.number) : "?") << " [" << shown << "] "
            << stateText(roll) << '\n';
    }
    out << std::flush;
    return mismatch ? 1 : 0;
}

} // namespace tablelink
