/*
 * Writes the messages that carry a roll's commitment and its proof, and checks such a proof.
 * Making and checking share commitmentOf, so a change to the bytes commitmentInput builds would
 * make existing commitments fail.
 */
#include "core/wire/roll_commitment.h"

#include "core/base/hex_text.h"
#include "core/wire/tablelink_message.h"

#include <cstdlib>

namespace tablelink {

namespace {

constexpr std::string_view kDiceBotPrefix = "DiceBot : ";

} // namespace

std::string encodeRollNote(const RollNote& note) {
    const std::string number = std::to_string(note.number);
    std::string bytes =
        encodeTablelinkMessage(tablelinkVerb::Commitment, {number, note.commitment});
    if (note.proof) {
        // Three fixed fields come first, so the lines, whose number varies, can take all the rest.
        std::vector<std::string> fields{number, note.proof->nonce, note.proof->prefix};
        fields.insert(fields.end(), note.proof->lines.begin(), note.proof->lines.end());
        bytes += encodeTablelinkMessage(tablelinkVerb::Proof, fields);
    }
    return bytes;
}

std::optional<int> rollNumberOf(std::string_view field) {
    // Nine digits at most keep the sum within a 32-bit int (999999999). Refusing a leading zero
    // leaves each number one spelling and rules out 0.
    if (field.empty() || field.size() > 9 || field.front() == '0')
        return std::nullopt;
    int number = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

std::string newRollNonce() {
    // Raw bytes, which may include zeros; provesCommitment takes the nonce as hex instead.
    std::string nonce(kRollNonceBytes, '\0');
    ::arc4random_buf(nonce.data(), nonce.size());
    return nonce;
}

std::string commitmentInput(std::string_view nonce, const std::vector<std::string>& lines) {
    // Nonce N with lines a and b gives N, a, line feed, b; without lines the nonce stands alone.
    std::string input(nonce);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            input += '\n';
        input += lines[i];
    }
    return input;
}

std::string commitmentOf(const Sha256& sha256, std::string_view nonce,
                         const std::vector<std::string>& lines) {
    const Sha256::Digest digest = sha256.digest(commitmentInput(nonce, lines));
    return hexOf(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

bool isCommitmentHex(std::string_view hex) {
    return hex.size() == kCommitmentHexDigits && bytesOfHex(hex).has_value();
}

std::string withRevealPrefix(std::string_view line, std::string_view prefix) {
    std::string shown(line);
    // The prefix goes behind the bot's name: "DiceBot : 7" with prefix "X " becomes "DiceBot : X
    // 7".
    if (!prefix.empty() && shown.starts_with(kDiceBotPrefix))
        shown.insert(kDiceBotPrefix.size(), prefix);
    return shown;
}

// Compared as bytes: a file edited by hand may write the hex in upper case.
bool provesCommitment(const Sha256& sha256, std::string_view commitment, std::string_view nonceHex,
                      const std::vector<std::string>& lines) {
    const std::optional<std::string> nonce = bytesOfHex(nonceHex);
    const std::optional<std::string> expected = bytesOfHex(commitment);
    // Nothing separates the nonce from the first line in the hashed bytes, so its length is fixed
    // here; otherwise bytes could move between the two and give the same digest.
    if (!nonce || nonce->size() != kRollNonceBytes || !expected ||
        commitment.size() != kCommitmentHexDigits)
        return false;
    return *bytesOfHex(commitmentOf(sha256, *nonce, lines)) == *expected;
}

} // namespace tablelink
