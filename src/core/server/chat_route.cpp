/*
 * Finds who a chat line reaches by peeling off its prefixes in order: the tab first, then a
 * whisper's addressee in what remains. The route keeps the tab, the addressee and the place where
 * the words begin. From these dicePrefixOf rebuilds the prefixes, so that the dice's answers carry
 * them too.
 */
#include "core/server/chat_route.h"

#include "core/state/whisper_address.h"

#include <algorithm>

namespace tablelink {

bool ChatRoute::reaches(int row) const {
    return kind == Kind::Everyone ||
           (kind == Kind::Whisper && std::binary_search(rows.begin(), rows.end(), row));
}

ChatRoute routeOfChatLine(std::string_view text, int senderRow,
                          const std::vector<std::string>& rows, int gmRow, const TableTabs& tabs,
                          bool whispersReachGm) {
    const TableTabs::Placement placed = tabs.place(text);
    const std::string_view afterTab = text.substr(placed.textStart);
    const WhisperAddress address = addressOfWhisper(afterTab, rows, gmRow);
    ChatRoute route;
    route.tab = placed.tab;
    route.wordsStart = placed.textStart;
    if (address.kind == WhisperAddress::Kind::None)
        return route;
    route.addressee = std::string(address.named);
    if (address.kind == WhisperAddress::Kind::Unknown) {
        route.kind = ChatRoute::Kind::UnknownAddressee;
        return route;
    }
    route.kind = ChatRoute::Kind::Whisper;
    route.rows = {senderRow, address.row};
    if (whispersReachGm && gmRow >= 0)
        route.rows.push_back(gmRow);
    // ChatRoute::reaches searches by halves and needs ascending rows. Sender 2 whispering to game
    // master 0 gives {2, 0, 0} here, then {0, 2}.
    std::sort(route.rows.begin(), route.rows.end());
    route.rows.erase(std::unique(route.rows.begin(), route.rows.end()), route.rows.end());
    // address.textStart counts from afterTab, so the tab's length is added to get a place in the
    // whole text.
    route.wordsStart = placed.textStart + address.textStart;
    return route;
}

std::string dicePrefixOf(const ChatRoute& route, const TableTabs& tabs) {
    std::string prefix = tabs.prefixOf(route.tab);
    if (route.kind == ChatRoute::Kind::Whisper)
        prefix += "@" + route.addressee + " ";
    return prefix;
}

std::string unknownAddresseeText(std::string_view addressee) {
    return "秘話の相手がいません: " + std::string(addressee);
}

} // namespace tablelink
