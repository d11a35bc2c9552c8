#pragma once
// One line of the chat log as the station keeps it: when it was appended, its bytes and what it
// is. Whoever appends a line decides its kind; a dice result is recognised elsewhere.

#include "core/base/local_time.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tablelink {

enum class LogLineKind {
    Chat,        // "<speaker> : <text>", or a line without a speaker
    Notice,      // this station's own notice; never split into speaker and text
    DiceSuccess, // a dice result that succeeded
    DiceFailure,
    DiceSecret, // a roll shown to its roller alone
};

struct LogLine {
    LocalTime time;
    std::string text;
    LogLineKind kind = LogLineKind::Chat;
    // The palette colour of its speaker as it stood when the line came (speaker_colours.h), so
    // that the window and a saved log draw it alike after the speaker has left; none: the
    // name's hash colour.
    std::optional<std::uint8_t> speakerColour = std::nullopt;
};

} // namespace tablelink
