#pragma once
// The game master removes a participant: kicked (it may come back by hand) or banned (its
// address is refused for as long as the table is served). The one removed hears why in a server
// notice to it alone, "[tablelink] ...", which no participant can make the server send; a
// tablelink client that reads one does not try to reconnect. The table hears of it as a line of
// the dice.

#include <string>
#include <string_view>

namespace tablelink {

enum class Removal { Kick, Ban };

// The notice to the one removed, without the server notice's prefix; `reason` may be empty.
std::string removedText(Removal removal, std::string_view reason);
// What the table hears after "DiceBot : ".
std::string removalAnnouncement(std::string_view name, Removal removal, std::string_view reason);
// The refusal of a banned address's later connections.
inline constexpr std::string_view kBannedText = "この卓から締め出されています";

// Whether the chat line `line` is the server's notice that this station was removed or is
// banned: a station that reads one must not come back by itself.
bool isRemovalNotice(std::string_view line);

} // namespace tablelink
