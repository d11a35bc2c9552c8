/*
 * Cuts the command part out of a typed text and judges by its opening whether it is meant for the
 * dice. The text is split into words as bytes, decoded, and folded to half-width upper case, so
 * the tests below need to know only one spelling of each letter. A first word that is a repetition
 * pulls in the second word as well. The opening test is looser than a parse: it accepts malformed
 * commands too.
 */
#include "core/dice/dice_command_text.h"

#include "core/base/full_width.h"
#include "core/base/typed_words.h"
#include "core/base/utf8_text.h"

#include <utility>

namespace tablelink {

namespace {

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// Control characters below the space count as blanks too.
bool isBlank(char32_t c) {
    return c <= U' ';
}

bool startsWith(std::u32string_view text, std::u32string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Returns `from` itself when no digit stands there, which callers use to detect a missing number.
std::size_t digitsEnd(std::u32string_view text, std::size_t from) {
    while (from < text.size() && isDigit(text[from])) {
        ++from;
    }
    return from;
}

bool beginsLikeRoll(std::u32string_view folded) {
    if (startsWith(folded, U"CHOICE[") || startsWith(folded, U"C(") || startsWith(folded, U"D66")) {
        return true;
    }
    // A digit is needed on both sides of the letter: "2D6" and "3B6" pass, "D6" and "2D" do not.
    const std::size_t pos = digitsEnd(folded, 0);
    return pos > 0 && pos + 1 < folded.size() && (folded[pos] == U'D' || folded[pos] == U'B') &&
           isDigit(folded[pos + 1]);
}

// "x3" or "Sx3", folded.
bool isRepetition(std::u32string_view word) {
    if (!word.empty() && word.front() == U'S') {
        word.remove_prefix(1);
    }
    if (word.size() < 2 || word.front() != U'X') {
        return false;
    }
    for (char32_t c : word.substr(1)) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

std::optional<DiceCommandText> decoded(std::string_view bytes) {
    std::optional<std::u32string> original = decodeUtf8(bytes);
    if (!original) {
        return std::nullopt;
    }
    DiceCommandText text;
    // Folded before the move below, which empties the source.
    text.folded = foldedText(*original);
    text.original = std::move(*original);
    return text;
}

} // namespace

std::u32string foldedText(std::u32string_view text) {
    std::u32string folded = toHalfWidth(text);
    for (char32_t& c : folded) {
        if (c >= U'a' && c <= U'z') {
            c = c - U'a' + U'A';
        }
    }
    return folded;
}

bool beginsLikeDiceCommand(std::u32string_view folded) {
    if (startsWith(folded, U"S")) {
        folded.remove_prefix(1);
    }
    if (startsWith(folded, U"X")) {
        // "X3 2D6" gives 2 here, the index of the blank. A result of 1 means no digits followed
        // the X, and the blank is required, so "X32D6" is refused.
        std::size_t pos = digitsEnd(folded, 1);
        if (pos == 1 || pos == folded.size() || !isBlank(folded[pos])) {
            return false;
        }
        while (pos < folded.size() && isBlank(folded[pos])) {
            ++pos;
        }
        folded.remove_prefix(pos);
    }
    return beginsLikeRoll(folded);
}

// "x3 2D6 hello" gives "x3 2D6", while "2D6 hello" gives "2D6". The first word is decoded alone,
// so bad bytes in a later comment don't matter.
std::optional<DiceCommandText> diceCommandText(std::string_view typed) {
    const std::size_t firstEnd = wordEnd(typed, 0);
    std::optional<DiceCommandText> first = decoded(typed.substr(0, firstEnd));
    if (!first || !isRepetition(first->folded)) {
        return first;
    }
    const std::size_t secondEnd = wordEnd(typed, blanksEnd(typed, firstEnd));
    return decoded(typed.substr(0, secondEnd));
}

bool looksLikeDiceCommand(std::string_view typed) {
    return looksLikeDiceCommand(TypedDice(typed));
}

// Uses the part already decoded in `typed`; text that could not be decoded counts as no command.
bool looksLikeDiceCommand(const TypedDice& typed) {
    return typed.command && beginsLikeDiceCommand(typed.command->folded);
}

} // namespace tablelink
