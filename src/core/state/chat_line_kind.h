#pragma once
// The kind of a chat line received from the table, for its colour in the log: the dice's results
// by what they say, their secret lines apart.

#include "core/dice/dice_verdict.h"
#include "core/log/log_line.h"

#include <string_view>

namespace tablelink {

// DiceSuccess, DiceFailure and DicePartial for a result line of DiceBot by its verdict (a revealed
// secret one too), DiceSecret for a secret result and for the line that tells of one, Chat
// otherwise.
LogLineKind kindOfChatLine(std::string_view line);
// The colour kind of a result that says `verdict`: Chat for one that judges nothing.
LogLineKind kindOfVerdict(DiceVerdict verdict);

} // namespace tablelink
