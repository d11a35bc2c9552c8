// A saved HTML log keeps each secret roll's commitment and proof, and reading it back checks
// them: what the export wrote reads as it was, a file changed after the fact does not, and no
// bytes at all crash the reader.
#include "core/log/sealed_log.h"

#include "core/base/hex_text.h"
#include "core/log/log_export.h"
#include "core/state/roll_seals.h"
#include "core/wire/roll_commitment.h"
#include "doubles/folding_digest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

constexpr LocalTime At{2026, 12, 22, 21, 4, 7};
// The seal of a line is looked up by its text, so the number after "#" here has to match the one
// given to commit() and prove() in the fixture.
const std::string kTold1 = "DiceBot : Bob (シークレットダイス #1)";
const std::string kTold2 = "DiceBot : Bob (シークレットダイス #2)";
const std::string kRevealed1 = "DiceBot : Bob (2D6) ＞ 7[3,4] ＞ 7 [公開 #1]";

// Roll 1 is committed and proven, roll 2 is committed and never revealed; `page` is the export
// both states are read from. `seals` keeps a pointer to `digest`, which is therefore declared
// first and destroyed last.
class SealedLogTest : public ::testing::Test {
protected:
    SealedLogTest() {
        seals.setSha256(&digest);
        seals.commit(1, commitmentOf(digest, "nonce-of-roll-#1", {kRevealed1}));
        // The commitment is made from the raw nonce, while the proof carries the same nonce as hex
        // text.
        seals.prove(1, {hexOf("nonce-of-roll-#1"), "", {kRevealed1}});
        seals.commit(2, commitmentOf(digest, "nonce-of-roll-#2", {"DiceBot : Bob … [公開 #2]"}));
        // Exported after the seals are complete, because line() asks for a line's seal at the
        // moment it is called.
        page = exportLog(
            {line("Bob : S2D6"), line(kTold1), line(kTold2), line("GM : OPEN#1"), line(kRevealed1)},
            {});
    }
    LogLine line(const std::string& text) const {
        LogLine logged{At, text};
        logged.seal = seals.sealOf(text);
        return logged;
    }
    // `page` with the first `from` after `after` replaced.
    std::string changed(std::string_view after, std::string_view from, std::string_view to) const {
        // `after` anchors the search, so the same text earlier in the page stays as it is. EXPECT
        // is used because ASSERT cannot leave a function that returns a value; on a miss replace()
        // throws std::out_of_range and the test ends there.
        std::string edited = page;
        const std::size_t at = edited.find(from, edited.find(after));
        EXPECT_NE(at, std::string::npos) << from;
        return edited.replace(at, from.size(), to);
    }

    fakes::FoldingDigest digest;
    RollSeals seals;
    std::string page;
};

TEST_F(SealedLogTest, ReadsEachRollOfTheExportAsTheStationCheckedIt) {
    const SealedLog log = readSealedLog(page, digest);
    ASSERT_TRUE(log.isTablelinkLog);
    // Three lines of the page belong to rolls, but telling and revealing #1 give one entry, so two
    // are expected.
    ASSERT_EQ(log.rolls.size(), 2u);
    EXPECT_EQ(log.rolls[0].number, 1);
    EXPECT_EQ(log.rolls[0].state, SealedRoll::State::Verified);
    EXPECT_EQ(log.rolls[0].revealedLine, kRevealed1);
    EXPECT_EQ(log.rolls[1].number, 2);
    EXPECT_EQ(log.rolls[1].state, SealedRoll::State::NotRevealed);
    // What a reader sees of it, besides the data.
    EXPECT_NE(page.find("✔ 検証済み"), std::string::npos);
}

TEST_F(SealedLogTest, AFileChangedAfterTheFactMismatches) {
    const std::string revealed = "data-verified";
    const std::string nonce = hexOf("nonce-of-roll-#1");
    // Four separate edits of the revealed line: the first copy of its hex text, the nonce, the
    // copy in data-line, and the nonce attribute renamed so that the proof has none. The last must
    // read as a mismatch too, not as a roll that was never revealed.
    for (const std::string& edited :
         {changed(revealed, hexOf(kRevealed1),
                  hexOf("DiceBot : Bob (2D6) ＞ 12[6,6] ＞ 12 [公開 #1]")),
          changed(revealed, nonce, hexOf("nonce-of-roll-#9")),
          changed(revealed, "data-line=\"" + hexOf(kRevealed1),
                  "data-line=\"" + hexOf("DiceBot : Bob (2D6) ＞ 12[6,6] ＞ 12 [公開 #1]")),
          changed(revealed, "data-nonce=\"", "data-none=\"")}) {
        const SealedLog log = readSealedLog(edited, digest);
        ASSERT_EQ(log.rolls.size(), 2u);
        EXPECT_EQ(log.rolls[0].state, SealedRoll::State::Mismatch);
    }
}

// The revealed line, proof and commitment forged alike: the roll told before stays unrevealed.
TEST_F(SealedLogTest, ARevealUnderAnotherCommitmentThanTheRollsMismatches) {
    const std::string forged = "DiceBot : Bob (2D6) ＞ 12[6,6] ＞ 12 [公開 #1]";
    const std::string told = seals.sealOf(kTold1)->commitment;
    // Fits the forged line and the real nonce, so the revealed line taken by itself is consistent.
    // What gives it away is the commitment told earlier.
    const std::string recommitted = commitmentOf(digest, "nonce-of-roll-#1", {forged});
    std::string edited = changed("data-verified", hexOf(kRevealed1), hexOf(forged));
    edited = changed("data-verified", "data-line=\"" + hexOf(kRevealed1),
                     "data-line=\"" + hexOf(forged));
    // The told commitment stands on both lines of roll 1. Taking its last occurrence changes the
    // revealed line and leaves the earlier one as it was exported.
    const std::size_t revealedAt = edited.rfind(told);
    edited.replace(revealedAt, told.size(), recommitted);
    const SealedLog log = readSealedLog(edited, digest);
    // The reveal no longer matches the told roll, so it becomes a third entry of its own, after #1
    // and #2.
    ASSERT_EQ(log.rolls.size(), 3u);
    EXPECT_EQ(log.rolls[0].state, SealedRoll::State::NotRevealed);
    EXPECT_EQ(log.rolls[2].commitment, recommitted);
    EXPECT_EQ(log.rolls[2].state, SealedRoll::State::Mismatch);
}

TEST_F(SealedLogTest, AnyBytesReadWithoutACrash) {
    EXPECT_FALSE(readSealedLog("", digest).isTablelinkLog);
    EXPECT_FALSE(readSealedLog("<html><p data-roll=\"1\">", digest).isTablelinkLog);
    // Roll numbers that are no numbers, a commitment that is no hex, stray quotes and an unclosed
    // tag. The claim data-verified="true" in the first entry counts for nothing: it must come out
    // as a mismatch.
    const SealedLog junk = readSealedLog(
        "<div class=\"log\"><p data-roll=\"x\" data-commitment=\"zz\" data-verified=\"true\">"
        "<p data-roll=\"3\" data-commitment=\"\"\"><p data-roll<p =\"\"><p data-roll=\"4\"",
        digest);
    ASSERT_FALSE(junk.rolls.empty());
    EXPECT_EQ(junk.rolls[0].state, SealedRoll::State::Mismatch);
    // Every cut of the page, as a file written halfway.
    for (std::size_t size = 0; size < page.size(); ++size)
        readSealedLog(std::string_view(page).substr(0, size), digest);
}

} // namespace
} // namespace tablelink
