#include "core/dice/dice_verdict.h"

#include "core/dice/dice_words.h"

#include <algorithm>

namespace tablelink {

using dice::kFailure;
using dice::kStepSeparator;
using dice::kSuccess;
using dice::kSuccessCount;

namespace {

bool isChoice(std::string_view head) {
    // A command holds no blank, so it is what follows the last blank before the first step.
    const std::size_t blank = head.rfind(' ');
    const std::string_view command =
        blank == std::string_view::npos ? head : head.substr(blank + 1);
    return command.starts_with("(choice[") || command.starts_with("(Schoice[");
}

bool isCount(std::string_view digits) {
    return !digits.empty() &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

DiceVerdict verdictOf(std::string_view resultText) {
    const std::size_t firstStep = resultText.find(kStepSeparator);
    const std::size_t lastStep = resultText.rfind(kStepSeparator);
    if (firstStep == std::string_view::npos || isChoice(resultText.substr(0, firstStep))) {
        return DiceVerdict::Neutral;
    }
    std::string_view step = resultText.substr(lastStep + kStepSeparator.size());
    step = step.substr(0, step.find(' ')); // a step holds no blank; a tag may follow one
    if (step == kSuccess) {
        return DiceVerdict::Success;
    }
    if (step == kFailure) {
        return DiceVerdict::Failure;
    }
    if (step.starts_with(kSuccessCount)) {
        const std::string_view count = step.substr(kSuccessCount.size());
        if (isCount(count)) {
            const bool none =
                std::all_of(count.begin(), count.end(), [](char c) { return c == '0'; });
            return none ? DiceVerdict::Failure : DiceVerdict::Success;
        }
    }
    return DiceVerdict::Neutral;
}

} // namespace tablelink
