/*
 * Writes the dice's chat lines and reads them back. The writers join the prefix, a name and a text
 * or numbered tag; the readers first require the prefix, strip it, and then work from the end of
 * the line, where the tag stands. The full parser cuts the tag off before it looks for the
 * command, so the tag never ends up in the result. Reader and writer share the opening constants,
 * so a change to one of these changes both sides together.
 */
#include "core/dice/dice_bot_text.h"

#include "core/dice/dice_words.h"

#include <algorithm>
#include <tuple>

namespace tablelink {

using dice::kStepSeparator;

namespace {

constexpr std::string_view kSecretOpen = " [シークレット #";
constexpr std::string_view kRevealedOpen = " [公開 #";
constexpr std::string_view kSecretRollOpen = " (シークレットダイス #";

// Nine digits at most, so that numberOf cannot overflow: 999999999 still fits a 32-bit int.
bool isNumber(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Needs text that isNumber accepted, as it checks neither digits nor length.
int numberOf(std::string_view digits) {
    int number = 0;
    for (const char c : digits)
        number = number * 10 + (c - '0');
    return number;
}

// The number of a line ending in `open` + digits + `close`, and the line before `open`.
std::optional<int> trailingNumber(std::string_view& line, std::string_view open, char close) {
    if (!line.ends_with(close))
        return std::nullopt;
    // The last opening counts, so an earlier tag inside the text is left as part of the line.
    const std::size_t start = line.rfind(open);
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::string_view digits =
        line.substr(start + open.size(), line.size() - 1 - start - open.size());
    if (!isNumber(digits))
        return std::nullopt;
    // The line is shortened only on success; after a failed try the caller can test another form
    // on the same, whole line.
    line = line.substr(0, start);
    return numberOf(digits);
}

} // namespace

bool isDiceBotLine(std::string_view line) {
    return line.starts_with(kDiceBotPrefix);
}

std::string diceBotLine(std::string_view name, std::string_view text) {
    std::string line(kDiceBotPrefix);
    line += name;
    line += ' ';
    line += text;
    return line;
}

std::string secretTag(int number) {
    return std::string(kSecretOpen) + std::to_string(number) + "]";
}

std::string revealedTag(int number) {
    return std::string(kRevealedOpen) + std::to_string(number) + "]";
}

std::string secretRollLine(std::string_view name, int number) {
    std::string line(kDiceBotPrefix);
    line += name;
    line += kSecretRollOpen;
    line += std::to_string(number);
    line += ')';
    return line;
}

// For "DiceBot : Alice #1 (2D6) ＞ 8[5,3] ＞ 8 [公開 #3]" the roller is "Alice", the command "2D6",
// the result "8[5,3] ＞ 8" and the number 3, with revealed set. A line without a tag, a step or a
// bracketed command gives none.
std::optional<TaggedResult> parseTaggedResult(std::string_view line) {
    if (!isDiceBotLine(line))
        return std::nullopt;
    line.remove_prefix(kDiceBotPrefix.size());
    TaggedResult tagged;
    if (const auto secret = trailingNumber(line, kSecretOpen, ']')) {
        tagged.number = *secret;
    } else if (const auto revealed = trailingNumber(line, kRevealedOpen, ']')) {
        tagged.number = *revealed;
        tagged.revealed = true;
    } else {
        return std::nullopt;
    }
    // "NAME (2D6) ＞ steps", "NAME #1 (2D6) ＞ steps", "NAME (1D100<=98) 故障ナンバー[94] ＞
    // steps": a command holds no blank, so it is the last word before the first step that is
    // bracketed; a name may hold blanks and brackets ("Alice (2)"), and words may follow the
    // command.
    const std::size_t firstStep = line.find(kStepSeparator);
    if (firstStep == std::string_view::npos)
        return std::nullopt;
    std::string_view head = line.substr(0, firstStep);
    std::size_t blank = std::string_view::npos;
    std::size_t commandEnd = 0;
    // Each match replaces the one before, so in "Alice (2) (2D6)" the word "(2)" is taken first
    // and "(2D6)" wins, leaving "Alice (2)" as the name. The search starts after the first blank,
    // so the first word is never taken as the command.
    for (std::size_t pos = head.find(' '); pos != std::string_view::npos;
         pos = head.find(' ', pos + 1)) {
        const std::size_t end = std::min(head.find(' ', pos + 1), head.size());
        const std::string_view word = head.substr(pos + 1, end - pos - 1);
        if (word.size() >= 3 && (word.starts_with('(') || word.starts_with("c(")) &&
            word.ends_with(')')) {
            blank = pos;
            commandEnd = end;
        }
    }
    if (blank == std::string_view::npos)
        return std::nullopt;
    std::string_view command = head.substr(blank + 1, commandEnd - blank - 1);
    const std::string_view extra =
        commandEnd < head.size() ? head.substr(commandEnd + 1) : std::string_view();
    const bool calc = command.starts_with("c(");
    head = head.substr(0, blank);
    const std::size_t repeatBlank = head.rfind(' ');
    if (repeatBlank != std::string_view::npos && head[repeatBlank + 1] == '#' &&
        isNumber(head.substr(repeatBlank + 2)))
        head = head.substr(0, repeatBlank);
    tagged.roller = std::string(head);
    tagged.command = std::string(calc ? command : command.substr(1, command.size() - 2));
    // Words between the command and the first step go back in front of the steps, so "故障ナンバー[94]"
    // stays in the result.
    tagged.result =
        extra.empty() ? std::string() : std::string(extra) + std::string(kStepSeparator);
    tagged.result += line.substr(firstStep + kStepSeparator.size());
    return tagged;
}

bool isSecretRollLine(std::string_view line) {
    if (!isDiceBotLine(line))
        return false;
    line.remove_prefix(kDiceBotPrefix.size());
    return trailingNumber(line, kSecretRollOpen, ')').has_value();
}

std::optional<SecretLineNumber> secretLineNumber(std::string_view line) {
    if (!isDiceBotLine(line))
        return std::nullopt;
    line.remove_prefix(kDiceBotPrefix.size());
    using Form = SecretLineNumber::Form;
    for (const auto& [open, close, form] :
         {std::tuple{kSecretRollOpen, ')', Form::Told}, std::tuple{kSecretOpen, ']', Form::Result},
          std::tuple{kRevealedOpen, ']', Form::Revealed}}) {
        // A fresh copy for each form, as trailingNumber may shorten what it is given.
        std::string_view rest = line;
        if (const auto number = trailingNumber(rest, open, close))
            return SecretLineNumber{*number, form};
    }
    return std::nullopt;
}

} // namespace tablelink
