/*
 * Reads success, failure, critical and fumble back out of the text of a result. The tag at the end
 * is cut off, the rest is split into steps, and the last step is looked up as a count or a word,
 * while the command in the first step tells choices, combination rolls and DX rolls apart.
 * verdictOf reduces the flags to one colour, but looks for a partial success itself, because the
 * flags have no place for it.
 */
#include "core/dice/dice_verdict.h"

#include "core/dice/dice_words.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace tablelink {

using dice::kFailure;
using dice::kStepSeparator;
using dice::kSuccess;
using dice::kSuccessCount;

namespace {

constexpr std::string_view kPartialSuccess = "部分的成功";
constexpr std::string_view kExplodedFumble = "0 (ファンブル)";

// The values follow the field order of DiceFlags: success, failure, critical, fumble. All are
// bools, so reordering the fields there would change the meaning here without an error.
constexpr DiceFlags kSucceeded{true, false, false, false};
constexpr DiceFlags kFailed{false, true, false, false};
constexpr DiceFlags kCriticalSuccess{true, false, true, false};
constexpr DiceFlags kFumbled{false, true, false, true};

// The last steps the game systems write, each with what it says.
constexpr auto kVerdictWords = std::to_array<std::pair<std::string_view, DiceFlags>>({
    {"成功", kSucceeded},
    {"失敗", kFailed},
    {"決定的成功/スペシャル", kCriticalSuccess},
    {"決定的成功", kCriticalSuccess},
    {"スペシャル", kSucceeded},
    {"自動成功", kSucceeded},
    {"故障", kFailed},
    {"自動失敗", kFailed},
    {"致命的失敗", kFumbled},
    {"致命的失敗/故障", kFumbled},
    {"クリティカル", kCriticalSuccess},
    {"イクストリーム成功", kSucceeded},
    {"ハード成功", kSucceeded},
    {"レギュラー成功", kSucceeded},
    {"ファンブル", kFumbled},
    {"スペシャル(【生命力】1点か変調一つを回復)", kCriticalSuccess},
    {"スペシャル(判定成功。【生命力】1点か【正気度】1点回復)", kCriticalSuccess},
    {"ファンブル(判定失敗。山札から【狂気】を1枚獲得)", kFumbled},
    {"確定失敗", kFumbled},
    {"ダブル", kCriticalSuccess},
    {"トリプル", kCriticalSuccess},
    {"ミラクル", kCriticalSuccess},
    {"カタストロフ", kCriticalSuccess},
});

// The levels of the 7th edition, which its combination roll shows and which add nothing there.
constexpr std::array<std::string_view, 5> kSeventhLevels = {
    "クリティカル", "ファンブル", "イクストリーム成功", "ハード成功", "レギュラー成功"};

// Compares the whole step, so the order of the table does not matter and a longer text that merely
// contains "成功" does not match.
std::optional<DiceFlags> flagsOfWord(std::string_view word) {
    for (const auto& [text, flags] : kVerdictWords) {
        if (text == word)
            return flags;
    }
    return std::nullopt;
}

// A closing bracket alone is no tag: "31[成功,失敗]" ends in one too and is returned whole when no tag
// opens in the text.
std::string_view withoutTag(std::string_view text) {
    if (!text.ends_with(']'))
        return text;
    for (const std::string_view open :
         {std::string_view(" [シークレット #"), std::string_view(" [公開 #")}) {
        const std::size_t start = text.rfind(open);
        if (start != std::string_view::npos)
            return text.substr(0, start);
    }
    return text;
}

// Gives at least one step, an empty one for an empty text, so callers may use front and back
// without a check.
std::vector<std::string_view> stepsOf(std::string_view text) {
    std::vector<std::string_view> steps;
    while (true) {
        const std::size_t next = text.find(kStepSeparator);
        steps.push_back(text.substr(0, next));
        if (next == std::string_view::npos)
            return steps;
        text.remove_prefix(next + kStepSeparator.size());
    }
}

// A command holds no blank, so it is what follows the last blank before the first step that
// begins with a bracket; a name may hold blanks ("Alice (2)") and a result may add words after
// its command ("(1D100<=98) 故障ナンバー[94]").
std::string_view commandOf(std::string_view head) {
    // Each match replaces the one before: in "Alice (2) (2D6>=7)" the name's "(2)" gives way to
    // "(2D6>=7)". It stays empty when no word opens with a bracket.
    std::string_view command;
    std::size_t pos = 0;
    while (pos <= head.size()) {
        const std::size_t end = std::min(head.find(' ', pos), head.size());
        const std::string_view word = head.substr(pos, end - pos);
        if (word.starts_with('(') || word.starts_with("c("))
            command = word;
        pos = end + 1;
    }
    return command;
}

bool isDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "(10DX8+5)": a count, DX, the critical value.
bool isSuccessRollCommand(std::string_view command) {
    // In "(10DX8+5)" DX is found at 3, so the two characters from 1 are the count "10". The test
    // for the bracket comes first and puts DX at 1 or later, which keeps dx - 1 from wrapping
    // around.
    const std::size_t dx = command.find("DX");
    return command.starts_with('(') && dx != std::string_view::npos &&
           isDigits(command.substr(1, dx - 1));
}

// "成功数2", or "成功数-2 ファンブル" with the level after a blank.
std::optional<DiceFlags> flagsOfCount(std::string_view step) {
    if (!step.starts_with(kSuccessCount))
        return std::nullopt;
    step.remove_prefix(kSuccessCount.size());
    // With a word after the blank, the word alone decides and the number is only checked for its
    // form, where a minus is allowed. Without one, the number must be plain digits, and zero is a
    // failure.
    const std::size_t blank = step.find(' ');
    if (blank != std::string_view::npos) {
        const std::string_view count = step.substr(0, blank);
        if (!isDigits(count.starts_with('-') ? count.substr(1) : count))
            return std::nullopt;
        return flagsOfWord(step.substr(blank + 1));
    }
    if (!isDigits(step))
        return std::nullopt;
    const bool none = std::all_of(step.begin(), step.end(), [](char c) { return c == '0'; });
    return none ? kFailed : kSucceeded;
}

// "31[成功,失敗]": the parts of a combination roll.
std::optional<std::pair<std::string_view, std::string_view>> partsOf(std::string_view step) {
    // In UTF-8, "31[成功,失敗]" has 17 bytes, with the bracket at 2 and the comma at 9. The first part
    // is the 6 bytes from 3, the second the 17 - 9 - 2 = 6 bytes from 10.
    const std::size_t open = step.find('[');
    const std::size_t comma = step.find(',');
    if (open == std::string_view::npos || comma == std::string_view::npos || comma < open ||
        !step.ends_with(']') || !isDigits(step.substr(0, open)))
        return std::nullopt;
    return std::pair{step.substr(open + 1, comma - open - 1),
                     step.substr(comma + 1, step.size() - comma - 2)};
}

DiceFlags combinationFlags(std::string_view overall, std::string_view first,
                           std::string_view second) {
    // One part naming such a level is enough. Then only the overall word counts, and a partial
    // success sets no flag at all.
    const bool seventh =
        std::find(kSeventhLevels.begin(), kSeventhLevels.end(), first) != kSeventhLevels.end() ||
        std::find(kSeventhLevels.begin(), kSeventhLevels.end(), second) != kSeventhLevels.end();
    DiceFlags flags;
    if (seventh) {
        flags.success = overall == kSuccess;
        flags.failure = overall == kFailure;
        return flags;
    }
    // Here a partial success counts as a success. The critical is matched by its beginning, so
    // "決定的成功/スペシャル" counts too. Critical and failure can both be set, when one part was critical
    // and the roll as a whole failed.
    flags.success = overall != kFailure;
    flags.failure = overall == kFailure;
    flags.critical = first.starts_with("決定的成功") || second.starts_with("決定的成功");
    flags.fumble = first == "致命的失敗" || second == "致命的失敗";
    return flags;
}

} // namespace

DiceFlags diceFlagsOf(std::string_view resultText) {
    const std::vector<std::string_view> steps = stepsOf(withoutTag(resultText));
    // A text without a separator holds no result, and the step before the last, read below, needs
    // at least two.
    if (steps.size() < 2)
        return {};
    const std::string_view command = commandOf(steps.front());
    // "(Schoice[" from stations that still wrote the secret mark into the result.
    if (command.starts_with("(choice[") || command.starts_with("(Schoice["))
        return {};
    const std::string_view last = steps.back();
    const std::string_view before = steps[steps.size() - 2];
    // Both the form of the step and a comma in the command are required; otherwise the last step
    // is read like that of an ordinary roll.
    if (steps.size() >= 3 && (last == kSuccess || last == kFailure || last == kPartialSuccess)) {
        if (const auto parts = partsOf(before);
            parts && command.find(',') != std::string_view::npos)
            return combinationFlags(last, parts->first, parts->second);
    }
    // A DX roll may end in a bare total, which is neither count nor word. It must not return here,
    // since its rounds are still to be looked at.
    DiceFlags flags;
    if (last == kExplodedFumble)
        flags.fumble = true;
    else if (const std::optional<DiceFlags> counted = flagsOfCount(last))
        flags = *counted;
    else if (const std::optional<DiceFlags> word = flagsOfWord(last))
        flags = *word;
    else if (!isSuccessRollCommand(command))
        return {};
    // With three steps, steps[1] holds the rounds. "10[1,10]+6[6]" has two opening brackets and is
    // critical, "9[4,9]" has one and is not. This replaces the critical flag the last step may
    // have set.
    if (isSuccessRollCommand(command) && steps.size() >= 3) {
        flags.fumble = flags.fumble || before == kExplodedFumble;
        // The rounds after the first follow a "+": "10[1,10]+6[6]".
        flags.critical = std::count(steps[1].begin(), steps[1].end(), '[') > 1;
    }
    return flags;
}

DiceVerdict verdictOf(std::string_view resultText) {
    const std::vector<std::string_view> steps = stepsOf(withoutTag(resultText));
    if (steps.size() >= 3 && steps.back() == kPartialSuccess)
        return DiceVerdict::Partial;
    const DiceFlags flags = diceFlagsOf(resultText);
    // A DX roll with further rounds but no target is critical without being a success, and still
    // takes that colour. When critical meets failure, both early tests can pass it by and the
    // plain failure flag below decides.
    if (flags.critical && !flags.failure)
        return DiceVerdict::Success;
    if (flags.fumble && !flags.success)
        return DiceVerdict::Failure;
    if (flags.success)
        return DiceVerdict::Success;
    if (flags.failure)
        return DiceVerdict::Failure;
    return DiceVerdict::Neutral;
}

} // namespace tablelink
