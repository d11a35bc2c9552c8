#pragma once
// One line of the chat log as the station keeps it: when it was appended, its bytes and what it
// is. Whoever appends a line decides its kind; a dice result is recognised elsewhere.

#include "core/base/local_time.h"
#include "core/base/shared_text.h"
#include "core/log/roll_seal.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

enum class LogLineKind {
    Chat,        // "<speaker> : <text>", or a line without a speaker
    Notice,      // this station's own notice; never split into speaker and text
    DiceSuccess, // a dice result that succeeded
    DiceFailure,
    DicePartial, // a combination roll that succeeded in one part
    DiceSecret,  // a roll shown to its roller alone
};

// The kind in one word ("chat", "notice", "success", "failure", "partial", "secret"), as the HTML
// export's classes and the browser page's events name it.
std::string_view lineKindWord(LogLineKind kind);

// Where a line comes from: said while this station was at the table, or sent by its server
// afterwards, said before it joined (history) or while it was away (missed); those are shown as
// such and count as nothing new.
enum class LineOrigin {
    Live,
    History,
    Missed,
};

// Where a station shows or writes a whisper, this stands before its words, so that a whisper reads
// as one without its colours.
inline constexpr std::string_view kWhisperMark = "《秘話》";

struct LogLine {
    LocalTime time;
    SharedText text;
    LogLineKind kind = LogLineKind::Chat;
    // The palette colour of its speaker as it stood when the line came (speaker_colours.h), so
    // that the window and a saved log draw it alike after the speaker has left; none: the
    // name's hash colour.
    std::optional<std::uint8_t> speakerColour = std::nullopt;
    // The table's tab it belongs to (0: the first) and whether it is a whisper, as the table stood
    // when it came.
    std::size_t tab = 0;
    std::string whisperTo{}; // the addressee as the line names it; empty: not a whisper
    LineOrigin origin = LineOrigin::Live;
    // A line of a secret roll its server committed to: the commitment, and on a revealed line
    // the check of its proof. Shared: most lines have none, and a copy of the log stays cheap.
    std::shared_ptr<const RollSeal> seal = nullptr;

    bool isWhisper() const { return !whisperTo.empty(); }
};

// The line's text as the log file and the text export write it: a whisper with its mark.
std::string markedText(const LogLine& line);

} // namespace tablelink
