/*
 * Reads the first typed word as a request to reveal a numbered result: decoded, folded, matched
 * against the prefix, then its digits gathered into an int.
 */
#include "core/dice/reveal_request.h"

#include "core/base/typed_words.h"
#include "core/base/utf8_text.h"
#include "core/dice/dice_command_text.h"

#include <limits>

namespace tablelink {

namespace {

constexpr std::u32string_view kOpen = U"OPEN#";

} // namespace

std::optional<int> parseRevealRequest(std::string_view typed) {
    const std::optional<std::u32string> word = decodeUtf8(typed.substr(0, wordEnd(typed, 0)));
    if (!word) {
        return std::nullopt;
    }
    const std::u32string folded = foldedText(*word);
    if (!folded.starts_with(kOpen) || folded.size() == kOpen.size()) {
        return std::nullopt;
    }
    int number = 0;
    for (char32_t c : std::u32string_view(folded).substr(kOpen.size())) {
        const int digit = static_cast<int>(c) - '0';
        // Tests before multiplying, so number never overflows: after 214748364 a 7 still fits an
        // int, an 8 gives none.
        if (c < U'0' || c > U'9' || number > (std::numeric_limits<int>::max() - digit) / 10) {
            return std::nullopt;
        }
        number = number * 10 + digit;
    }
    return number;
}

} // namespace tablelink
