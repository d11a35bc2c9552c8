// The check of a secret roll's revealed line against the commitment its server sent before.
#include "core/state/roll_seals.h"

#include "core/base/hex_text.h"
#include "core/wire/roll_commitment.h"
#include "doubles/folding_digest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tablelink {
namespace {

// The nonce as raw bytes, which is what the commitment is made from; a proof carries it as hex
// text.
const std::string kNonce = "0123456789abcdef";
const std::string kRevealed = "DiceBot : Bob (2D6) ＞ 7[3,4] ＞ 7 [公開 #1]";
// The proof holds the line without any tab or whisper prefix, so one commitment can serve a reveal
// in any place.
const std::vector<std::string> kLines{kRevealed};

class RollSealsTest : public ::testing::Test {
protected:
    RollSealsTest() { seals.setSha256(&digest); }

    std::string commitment(const std::vector<std::string>& lines = kLines) const {
        return commitmentOf(digest, kNonce, lines);
    }

    // seals is given a pointer to digest, so digest is declared first: members are destroyed in
    // reverse order, and it outlives its user.
    fakes::FoldingDigest digest;
    RollSeals seals;
};

// One reveal against the fixture's commitment. The braces of a proof hold the nonce in hex, the
// prefix of the place where the line is shown, and the proved lines.
struct RevealCase {
    const char* name;
    RollProof proof;
    std::string shown; // the revealed line as the station receives it
    bool verified;
};

// kRevealed as another tab shows it, with the prefix between the speaker's separator and the
// words.
const std::string kTabbed = "DiceBot : [雑談] Bob (2D6) ＞ 7[3,4] ＞ 7 [公開 #1]";

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class RevealCheck : public RollSealsTest, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(RevealCheck, MarksTheRevealedLineVerifiedOnlyWhenTheProofGivesTheCommitment) {
    // Commitment, proof and shown line come in this order, as at a real reveal. The seal must be
    // there in every case and name the first commitment; only verified depends on the proof.
    seals.commit(1, commitment());
    seals.prove(1, GetParam().proof);
    const auto seal = seals.sealOf(GetParam().shown);
    ASSERT_NE(seal, nullptr);
    EXPECT_EQ(seal->commitment, commitment());
    EXPECT_EQ(seal->verified, GetParam().verified);
}

// A line is verified when the proof gives the commitment and the shown line is a proved one with
// the proof's prefix. "zz" replaces the first two hex digits, so the text keeps its length and
// only the digits are wrong. For kTabbed, the prefix "[雑談] " put before the words of kRevealed
// gives the shown line, while an empty prefix does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, RevealCheck,
    ::testing::Values(
        RevealCase{"Matching", {hexOf(kNonce), "", kLines}, kRevealed, true},
        RevealCase{"TamperedLine",
                   {hexOf(kNonce), "", {"DiceBot : Bob (2D6) ＞ 12[6,6] ＞ 12 [公開 #1]"}},
                   "DiceBot : Bob (2D6) ＞ 12[6,6] ＞ 12 [公開 #1]",
                   false},
        RevealCase{"TamperedNonce", {hexOf("0123456789abcdeF"), "", kLines}, kRevealed, false},
        RevealCase{"NonceOfAnotherLength", {hexOf(kNonce + "!"), "", kLines}, kRevealed, false},
        RevealCase{"NonceNotHex", {"zz" + hexOf(kNonce).substr(2), "", kLines}, kRevealed, false},
        // The proof is right, but the line shown is not the one it proves.
        RevealCase{"ShownLineNotProved",
                   {hexOf(kNonce), "", kLines},
                   "DiceBot : Bob (2D6) ＞ 12[6,6] ＞ 12 [公開 #1]",
                   false},
        RevealCase{"RevealedInATab", {hexOf(kNonce), "[雑談] ", kLines}, kTabbed, true},
        RevealCase{"PrefixNotTheProofs", {hexOf(kNonce), "", kLines}, kTabbed, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The roll is found by the number in the dice's own mark: hidden, secret or revealed, in a tab or
// not. The second list fails for an uncommitted number, for a speaker other than DiceBot, or for
// having no mark at all.
TEST_F(RollSealsTest, SealsTheLinesOfACommittedRollAndNoOther) {
    seals.commit(1, commitment());
    for (const std::string line : {"DiceBot : Bob (シークレットダイス #1)",
                                   "DiceBot : Bob (2D6) ＞ 7[3,4] ＞ 7 [シークレット #1]",
                                   "DiceBot : [雑談] Bob (シークレットダイス #1)"}) {
        const auto seal = seals.sealOf(line);
        ASSERT_NE(seal, nullptr) << line;
        EXPECT_EQ(seal->number, 1);
        EXPECT_EQ(seal->commitment, commitment());
        EXPECT_FALSE(seal->verified) << "only a revealed line is checked";
    }
    for (const std::string line :
         {"DiceBot : Bob (シークレットダイス #2)", "Bob : (シークレットダイス #1)",
          "DiceBot : Bob (2D6) ＞ 7[3,4] ＞ 7", "DiceBot : Bob (2D6) ＞ 7 [公開 #2]"})
        EXPECT_EQ(seals.sealOf(line), nullptr) << line;
}

// OPEN#1 again in another tab: the same proof with that reveal's prefix.
TEST_F(RollSealsTest, ARollRevealedAgainInAnotherTabIsVerifiedThereToo) {
    seals.commit(1, commitment());
    seals.prove(1, {hexOf(kNonce), "", kLines});
    seals.prove(1, {hexOf(kNonce), "[雑談] ", kLines});
    // The second proof adds its prefix and does not replace the first, so the plain line stays
    // verified.
    EXPECT_EQ(seals.sealOf(kRevealed)->verified, true);
    const auto tabbed = seals.sealOf(kTabbed);
    EXPECT_EQ(tabbed->verified, true);
    EXPECT_EQ(tabbed->proof->prefix, "[雑談] ");
    // Another proof for the number brings no prefix of its own.
    seals.prove(1, {hexOf("fedcba9876543210"), "@GM ", kLines});
    // The lines are the committed ones but the nonce is not, so this proof fails and "@GM " is not
    // accepted as a place.
    EXPECT_EQ(seals.sealOf("DiceBot : @GM Bob (2D6) ＞ 7[3,4] ＞ 7 [公開 #1]")->verified, false);
}

// A missing proof counts like a failed one: the commitment alone is enough for a seal, but not for
// a verified one.
TEST_F(RollSealsTest, ARevealWithoutAProofIsAMismatch) {
    seals.commit(1, commitment());
    const auto seal = seals.sealOf(kRevealed);
    ASSERT_NE(seal, nullptr);
    EXPECT_EQ(seal->verified, false);
}

// A server that commits again at the reveal cannot replace what the station was told first.
TEST_F(RollSealsTest, TheFirstCommitmentToANumberStays) {
    const std::vector<std::string> other{"DiceBot : Bob (2D6) ＞ 12[6,6] ＞ 12 [公開 #1]"};
    seals.commit(1, commitment());
    seals.commit(1, commitment(other));
    // This proof fits the second commitment, so the line would be verified if that one had
    // replaced the first.
    seals.prove(1, {hexOf(kNonce), "", other});
    EXPECT_EQ(seals.sealOf(other.front())->verified, false);
}

TEST_F(RollSealsTest, NothingIsSealedWithoutSha256OrAfterClear) {
    // No setSha256 call was made here, so the commitment cannot be checked and is not shown as a
    // seal either.
    RollSeals unchecked;
    unchecked.commit(1, commitment());
    EXPECT_EQ(unchecked.sealOf(kRevealed), nullptr);
    EXPECT_FALSE(unchecked.checks());

    seals.commit(1, commitment());
    seals.clear();
    EXPECT_EQ(seals.sealOf(kRevealed), nullptr);
}

TEST_F(RollSealsTest, KeepsABoundedNumberOfRollsTheNewest) {
    // Five more than the bound are committed, so numbers 1 to 5 are dropped and 6 is the oldest
    // one kept.
    for (int number = 1; number <= static_cast<int>(RollSeals::MaxRolls) + 5; ++number)
        seals.commit(number, commitment());
    EXPECT_EQ(seals.sealOf("DiceBot : Bob (シークレットダイス #5)"), nullptr);
    EXPECT_NE(seals.sealOf("DiceBot : Bob (シークレットダイス #6)"), nullptr);
}

} // namespace
} // namespace tablelink
