// `tablelink verify FILE` on a saved HTML log with libcrypto's SHA-256: the exit status says
// whether a secret roll mismatches, and a file that is no such log is refused.
#include "run_tablelink.h"

#include "core/base/hex_text.h"
#include "core/log/log_export.h"
#include "core/state/roll_seals.h"
#include "core/wire/roll_commitment.h"
#include "qtnet/libcrypto_sha256.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace tablelink::test {
namespace {

const std::string kRevealed = "DiceBot : Bob (2D6) ＞ 7[3,4] ＞ 7 [公開 #1]";
// Same form and public number as the revealed line, so that only the dice and the total differ: 3
// and 4 making 7 become 6 and 6 making 12.
const std::string kForged = "DiceBot : Bob (2D6) ＞ 12[6,6] ＞ 12 [公開 #1]";

// A station's saved log: roll #1 revealed, #2 not yet.
std::string savedLog() {
    // Order matters here: each commitment goes in first, then the proof of #1, and sealOf() is
    // asked only after both, so that the lines carry the final state of their rolls.
    RollSeals seals;
    seals.setSha256(&libcryptoSha256());
    const std::string nonce = newRollNonce();
    seals.commit(1, commitmentOf(libcryptoSha256(), nonce, {kRevealed}));
    seals.prove(1, {hexOf(nonce), "", {kRevealed}});
    // This nonce is handed to nothing else, so no proof can follow and #2 stays "not revealed" in
    // both logs that are read.
    seals.commit(2, commitmentOf(libcryptoSha256(), newRollNonce(), {"DiceBot : Bob (1D6) …"}));
    std::vector<LogLine> lines;
    for (const std::string& text :
         {std::string("DiceBot : Bob (シークレットダイス #1)"),
          std::string("DiceBot : Bob (シークレットダイス #2)"), kRevealed}) {
        LogLine line{{2026, 12, 22, 21, 4, 7}, text};
        line.seal = seals.sealOf(text);
        lines.push_back(line);
    }
    return exportLog(lines, {});
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, since an empty one is found
    // at each step and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), to), at += to.size();
    return text;
}

struct VerifyCase {
    const char* name;
    std::string content;
    // 0 when no roll mismatches, even with one unrevealed; 1 for a mismatch; 2 for a file that is
    // no saved log, which also prints nothing to the output.
    int exitCode;
    std::string out; // each commitment's digits as [*]
};

class VerifyCommand : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(VerifyCommand, ExitsByWhatTheFileProves) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written by size, because the junk content begins with a zero byte that would end a C string.
    file.write(GetParam().content.data(), static_cast<qint64>(GetParam().content.size()));
    // Closing flushes the buffered bytes, which the child process could otherwise miss.
    file.close();

    const TablelinkRun run = runTablelink({QStringLiteral("verify"), path});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err.toStdString();
    QString out = run.out;
    // The commitment depends on a nonce made anew for each log, so its eight digits cannot stand
    // in the table.
    out.replace(QRegularExpression(QStringLiteral("\\[[0-9a-f]{8}\\]")), QStringLiteral("[*]"));
    EXPECT_EQ(out.toStdString(), GetParam().out);
}

// The forged log replaces the revealed line everywhere, the proof's copies included (in hex).
INSTANTIATE_TEST_SUITE_P(
    Files, VerifyCommand,
    ::testing::Values(VerifyCase{"Saved", savedLog(), 0,
                                 "#1 [*] verified: " + kRevealed + "\n#2 [*] not revealed\n"},
                      VerifyCase{"Forged", replaced(savedLog(), hexOf(kRevealed), hexOf(kForged)),
                                 1, "#1 [*] mismatch\n#2 [*] not revealed\n"},
                      VerifyCase{"Junk", std::string("\x00\xff<p data-roll=\"1\"\n", 19), 2, ""},
                      VerifyCase{"Empty", "", 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tablelink::test
