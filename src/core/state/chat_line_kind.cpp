/*
 * Asks a series of questions of a line's text and takes the first that fits, so the order of the
 * checks decides the kind.
 */
#include "core/state/chat_line_kind.h"

#include "core/dice/dice_bot_text.h"

namespace tablelink {

LogLineKind kindOfChatLine(std::string_view line) {
    if (!isDiceBotLine(line))
        return LogLineKind::Chat;
    if (isSecretRollLine(line))
        return LogLineKind::DiceSecret;
    // An unrevealed result has to stop here, since further down it would be coloured by its
    // verdict; a revealed one goes on.
    if (const auto tagged = parseTaggedResult(line); tagged && !tagged->revealed)
        return LogLineKind::DiceSecret;
    return kindOfVerdict(verdictOf(line));
}

LogLineKind kindOfVerdict(DiceVerdict verdict) {
    switch (verdict) {
    case DiceVerdict::Success:
        return LogLineKind::DiceSuccess;
    case DiceVerdict::Failure:
        return LogLineKind::DiceFailure;
    case DiceVerdict::Partial:
        return LogLineKind::DicePartial;
    case DiceVerdict::Neutral:
        break;
    }
    return LogLineKind::Chat;
}

} // namespace tablelink
