#pragma once
// The game master's request to remove a participant, typed at any station as a chat line:
// "/kick NAME [REASON]" or "/ban NAME [REASON]". NAME is a row's name, the longest that fits, as
// for a whisper. The server takes it from every row and never relays it: from the game master's
// row it is done, from anyone else's it is refused.

#include "core/state/removal_notice.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

struct RemovalRequest {
    Removal removal = Removal::Kick;
    int row = -1; // -1: no participant by that name
    std::string named;
    std::string reason;
};

// None for a text that is no such request.
std::optional<RemovalRequest> removalRequestOf(std::string_view text,
                                               const std::vector<std::string>& rows);

// The request as a station types it for the game master.
std::string removalRequestLine(Removal removal, std::string_view name, std::string_view reason);

// What the one who asked hears when nothing is done, or only part of it.
inline constexpr std::string_view kOnlyGmRemovesText = "参加者を外せるのはゲームマスターだけです";
inline constexpr std::string_view kServerRowStaysText = "サーバー自身は外せません";
inline constexpr std::string_view kOwnRowStaysText = "自分自身は外せません";
inline constexpr std::string_view kLoopbackNotBannedText =
    "このコンピューターからの接続 (ループバック) は締め出せないため、外すだけにしました";
std::string nobodyNamedText(std::string_view named);

} // namespace tablelink
