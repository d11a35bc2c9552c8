/*
 * The input is walked once, in turns: a run of printable ASCII is copied whole, then the byte that
 * stopped it is dealt with. An ASCII control becomes a blank, an ill-formed part becomes U+FFFD,
 * and a well-formed sequence is copied or blanked. sequenceLength says how many bytes to take, and
 * each turn takes at least one, so the loop ends.
 */
#include "core/base/line_text.h"

namespace tablelink {

namespace {

// U+FFFD in UTF-8. Its three bytes can replace a single bad one, so the output may outgrow the
// space reserved for it.
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of `bytes`, or 0 and in `invalid`
// the length of its maximal ill-formed part (at least 1), which becomes one U+FFFD.
std::size_t sequenceLength(std::string_view bytes, std::size_t& invalid) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // `bytes` must not be empty, as the first byte is read without a check.
    const unsigned char lead = at(0);
    std::size_t length = 0;
    unsigned char low = 0x80; // bounds of the second byte (no overlongs, surrogates, > U+10FFFF)
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        // Continuation bytes, C0, C1 and F5 to FF can start no sequence, so just this one byte is
        // given up.
        invalid = 1;
        return 0;
    }
    std::size_t i = 1;
    for (; i < length && i < bytes.size(); ++i) {
        const unsigned char byte = at(i);
        // Only the second byte has narrowed bounds: after E0 an 80 is refused, since it would be
        // an overlong form.
        if (i == 1 ? (byte < low || byte > high) : !isContinuation(byte))
            break;
    }
    if (i == length)
        return length;
    // For E3 81 followed by 'A' this is 2: both bytes become one U+FFFD and 'A' is read afresh. A
    // sequence cut off by the end of the text is counted the same way.
    invalid = i;
    return 0;
}

// Expects a sequence that sequenceLength accepted. That is why C2 needs no lower bound for its
// second byte: it is at least 80.
bool isBlankedCharacter(std::string_view sequence) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
    if (sequence.size() == 2)
        return byte(0) == 0xC2 && byte(1) <= 0x9F; // C1 controls, NEL among them
    // E2 80 A8 and E2 80 A9 are U+2028 and U+2029.
    if (sequence.size() == 3)
        return byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9);
    return false;
}

} // namespace

void appendLineText(std::string& out, std::string_view bytes) {
    out.reserve(out.size() + bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Most lines are printable ASCII: copy such runs whole.
        std::size_t run = i;
        while (run < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[run]);
            if (byte < 0x20 || byte >= 0x7F)
                break;
            ++run;
        }
        out.append(bytes.substr(i, run - i));
        i = run;
        if (i == bytes.size())
            break;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            out += ' ';
            ++i;
            continue;
        }
        std::size_t invalid = 0;
        const std::size_t length = sequenceLength(bytes.substr(i), invalid);
        if (length == 0) {
            out.append(Replacement);
            i += invalid;
            continue;
        }
        const std::string_view sequence = bytes.substr(i, length);
        if (isBlankedCharacter(sequence))
            out += ' ';
        else
            out.append(sequence);
        i += length;
    }
}

std::string lineText(std::string_view bytes) {
    std::string out;
    appendLineText(out, bytes);
    return out;
}

} // namespace tablelink
