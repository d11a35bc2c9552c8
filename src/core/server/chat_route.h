#pragma once
// Who receives a participant's chat line at the serving station: everyone, or, for a whisper,
// only its sender and the one it names (and the game master when the table says so). Rows name
// the receivers; row 0 is the serving station's own log.

#include "core/state/table_tabs.h"

#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

struct ChatRoute {
    enum class Kind {
        Everyone,
        Whisper,          // to `rows` alone
        UnknownAddressee, // nothing is sent; the sender hears why
    };
    Kind kind = Kind::Everyone;
    std::vector<int> rows; // ascending, each once
    std::string addressee; // as the line names it: a row's name, or "GM"
    std::size_t tab = 0;
    // Where the whisper's words begin in the text, for the dice to read.
    std::size_t wordsStart = 0;

    bool reaches(int row) const;
};

// `text` is what follows "NAME : ".
ChatRoute routeOfChatLine(std::string_view text, int senderRow,
                          const std::vector<std::string>& rows, int gmRow, const TableTabs& tabs,
                          bool whispersReachGm);

// What the dice's lines answering the line carry after "DiceBot : ": "[雑談] ", "@GM ", both, or
// nothing.
std::string dicePrefixOf(const ChatRoute& route, const TableTabs& tabs);

// "秘話の相手がいません: NAME", for the sender alone.
std::string unknownAddresseeText(std::string_view addressee);

} // namespace tablelink
