/*
 * Reads a typed line as a command of one game system and rolls it. systemCommandText does the
 * reading for both public questions, so rolling a line and merely asking about it rest on the same
 * word. The word then goes to the system's own roll, with the real dice source or with a probe
 * that stands in for it. None means that the line is not the system's, while a refusal is an
 * outcome of its own: the command was recognised but is not carried out.
 */
#include "core/dice/system_roller.h"

#include "core/base/full_width.h"
#include "core/base/utf8_text.h"
#include "core/dice/dice_refusal.h"
#include "core/dice/integer_expr.h"

#include <vector>

namespace tablelink {

namespace {

// Control characters such as tab count as blanks too. Wide blanks need no case here, as the text
// is made half-width first.
bool isBlank(char32_t c) {
    return c <= U' ';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Stops after two words, enough for a repetition and its command; whatever follows plays no part
// in the reading.
std::vector<std::string> wordsOf(std::u32string_view text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (words.size() < 2) {
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !isBlank(text[pos]))
            ++pos;
        if (pos == start)
            break;
        words.push_back(encodeUtf8(text.substr(start, pos - start)));
    }
    return words;
}

std::string upperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// "x3", "repeat3", also with the secret mark before them: the count, capped, and the mark.
struct Repetition {
    std::int64_t count = 0;
    bool secret = false;
};

// "Sx3" gives count 3 with the secret mark, "repeat3" gives 3 without it. A word with no digits
// after the prefix, or with anything but digits there, is no repetition.
std::optional<Repetition> repetitionOf(std::string word) {
    word = upperCase(std::move(word));
    Repetition repetition;
    std::string_view rest = word;
    if (rest.starts_with('S')) {
        repetition.secret = true;
        rest.remove_prefix(1);
    }
    if (rest.starts_with("REPEAT"))
        rest.remove_prefix(6);
    else if (rest.starts_with('X'))
        rest.remove_prefix(1);
    else
        return std::nullopt;
    if (rest.empty())
        return std::nullopt;
    for (const char c : rest) {
        if (!isDigit(c))
            return std::nullopt;
        // Once past kMaxRepeat the count stops growing, so a long row of digits can't overflow and
        // still reads as out of range.
        repetition.count =
            repetition.count > kMaxRepeat ? repetition.count : repetition.count * 10 + (c - '0');
    }
    return repetition;
}

// Answers every die with 1: asks a system whether a word is its command without rolling it.
class ProbeSource final : public DiceSource {
public:
    int roll(int) override { return 1; }
};

} // namespace

std::string withBracketsEvaluated(std::string text) {
    bool changed = true;
    // Each pass resolves the innermost pairs. "CBR(70,(1+1))" becomes "CBR(70,2)" in the first;
    // the second finds "70,2", which the comma keeps from being plain arithmetic, changes nothing
    // and ends the loop. It must end, since a pass that changes something removes at least one
    // pair.
    while (changed) {
        changed = false;
        std::string next;
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t open = text.find('(', pos);
            if (open == std::string::npos)
                break;
            const std::size_t close = text.find_first_of("()", open + 1);
            // Another '(' before any ')' means this bracket is not innermost: the text up to the
            // inner one is copied and the search goes on from there. With no bracket after it at
            // all, the rest is copied as it stands.
            if (close == std::string::npos || text[close] == '(') {
                next.append(text, pos, (close == std::string::npos ? text.size() : close) - pos);
                pos = close == std::string::npos ? text.size() : close;
                continue;
            }
            const std::string_view inner =
                std::string_view(text).substr(open + 1, close - open - 1);
            const std::optional<std::int64_t> value =
                isPlainExprText(inner) ? evaluateIntegerExpr(inner) : std::nullopt;
            next.append(text, pos, open - pos);
            if (value) {
                next += std::to_string(*value);
                changed = true;
            } else {
                // The pair is kept whole, brackets included, and doesn't count as a change, or the
                // loop would never end on something like "(4/0)".
                next.append(text, open, close + 1 - open);
            }
            pos = close + 1;
        }
        next.append(text, pos);
        text = std::move(next);
    }
    return text;
}

namespace {

// A line's command as a system reads it: the word, its repetition and whether it is secret.
struct SystemCommandText {
    std::string word;
    std::optional<Repetition> repetition;
    bool secret = false;
};

std::optional<SystemCommandText> systemCommandText(std::string_view typed,
                                                   const GameSystem& system) {
    const std::optional<std::u32string> decoded = decodeUtf8(typed);
    if (!decoded)
        return std::nullopt;
    std::vector<std::string> words = wordsOf(toHalfWidth(*decoded));
    if (words.empty())
        return std::nullopt;
    SystemCommandText command;
    // A repetition needs a command after it, so "x3" alone is read as a command word itself.
    if (words.size() == 2)
        command.repetition = repetitionOf(words[0]);
    // When the first word is no repetition, it is the command, and the second is left unread.
    std::string word = command.repetition ? words[1] : words[0];
    // Past the length limit a word is the general engine's to refuse; the evaluation of brackets
    // takes time that grows with the square of the length.
    if (decodeUtf8(word)->size() > static_cast<std::size_t>(kMaxCommandLength))
        return std::nullopt;
    command.word = upperCase(withBracketsEvaluated(std::move(word)));
    command.secret = command.repetition && command.repetition->secret;
    // The S is taken as the secret mark just when a keyword of this system follows it; otherwise
    // it stays part of the word. Tested after upper-casing, so "scc<=50" is read like "SCC<=50".
    if (command.word.starts_with('S') &&
        system.beginsWithKeyword(std::string_view(command.word).substr(1))) {
        command.secret = true;
        command.word.erase(0, 1);
    }
    return command;
}

// Whether `system` takes the word as one of its commands, without rolling it.
bool isCommandOf(const GameSystem& system, const std::string& word) {
    ProbeSource probe;
    return system.roll(word, probe).has_value();
}

} // namespace

std::optional<DiceOutcome> rollSystemCommand(std::string_view typed, DiceSource& source,
                                             const GameSystem& system) {
    const std::optional<SystemCommandText> command = systemCommandText(typed, system);
    if (!command)
        return std::nullopt;
    DiceOutcome outcome;
    outcome.secret = command->secret;
    const std::optional<Repetition>& repetition = command->repetition;
    // A bad count is refused only if the word is a command of this system. For another word the
    // answer is none, which leaves the line to the general commands.
    if (repetition && (repetition->count < 1 || repetition->count > kMaxRepeat)) {
        if (!isCommandOf(system, command->word))
            return std::nullopt;
        outcome.refusal = DiceRefusal::RepeatOutOfRange;
        return outcome;
    }
    const std::int64_t rolls = repetition ? repetition->count : 1;
    for (std::int64_t i = 1; i <= rolls; ++i) {
        std::optional<SystemRoll> rolled = system.roll(command->word, source);
        // None on a later roll gives up the whole line, together with the results gathered so far.
        if (!rolled)
            return std::nullopt;
        if (rolled->refusal) {
            // One refused roll refuses the whole repetition, so no partial list of results goes
            // out.
            outcome.lines.clear();
            outcome.refusal = rolled->refusal;
            return outcome;
        }
        // The number is shown for every repetition, even "x1", which gives a single line starting
        // with "#1 ".
        outcome.lines.push_back(repetition ? '#' + std::to_string(i) + ' ' + rolled->text
                                           : std::move(rolled->text));
    }
    return outcome;
}

// The repetition count is not looked at, so a command with a count out of range is still one.
bool isSystemCommand(std::string_view typed, const GameSystem& system) {
    const std::optional<SystemCommandText> command = systemCommandText(typed, system);
    return command && isCommandOf(system, command->word);
}

} // namespace tablelink
