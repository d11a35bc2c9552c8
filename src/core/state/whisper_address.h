#pragma once
// A whisper is a chat line whose text begins with "@NAME " (or "＠NAME "), NAME a participant's
// row name or "GM" for the current game master. Row names may hold blanks, so the longest row
// name that the text begins with, followed by a blank or the end, is the one meant.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

// The serving station's setting of whether the game master also receives every whisper, announced
// as a line of the dice after these words.
inline constexpr std::string_view kWhispersReachGmText = "秘話: ゲームマスターにも届きます";
inline constexpr std::string_view kWhispersPrivateText = "秘話: 当事者だけに届きます";

// How a whisper names the current game master, whoever holds the role.
inline constexpr std::string_view kGameMasterAddressee = "GM";

struct WhisperAddress {
    enum class Kind {
        None,    // not a whisper: ordinary chat
        Unknown, // "@..." naming nobody at the table
        Row,     // to `row`
    };
    Kind kind = Kind::None;
    int row = -1;
    std::size_t textStart = 0; // where the words after "@NAME " begin
    // The name as the text writes it, a view into it: the row's name or "GM"; for Unknown, the
    // word after the "@".
    std::string_view named;
};

WhisperAddress addressOfWhisper(std::string_view text, const std::vector<std::string>& rows,
                                int gmRow);

} // namespace tablelink
