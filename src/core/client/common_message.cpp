/*
 * Applies the messages that need no client-specific handling to the station state: chat lines are
 * shown, a user list replaces the rows, and other commands become visible text.
 */
#include "core/client/common_message.h"

#include "core/dice/dice_bot_text.h"
#include "core/state/station_state.h"
#include "core/state/whisper_address.h"
#include "core/wire/message.h"

namespace tablelink {

namespace {

// The serving station announces the table's settings as lines of the dice, which unmodified
// stations show as they are.
void takeAnnouncement(StationState& state, std::string_view line) {
    // Keeps a player's line with the same words from changing settings, and ensures the prefix is
    // there to cut off.
    if (!isDiceBotLine(line))
        return;
    const std::string_view text = line.substr(kDiceBotPrefix.size());
    if (auto tabs = TableTabs::fromAnnouncement(text))
        state.setTabs(std::move(*tabs));
    else if (text == kWhispersReachGmText)
        state.setWhispersReachGm(true);
    else if (text == kWhispersPrivateText)
        state.setWhispersReachGm(false);
}

} // namespace

void handleCommonMessage(StationState& state, const std::string& command,
                         const std::string& argument) {
    if (command == command::Message) {
        // A settings line is applied first and still shown in the chat.
        takeAnnouncement(state, argument);
        state.appendChatLine(argument);
    } else if (command == command::UserList) {
        state.userList().setCommaText(argument);
    } else {
        // An unknown command stays readable: "Foo" with "bar" shows as "Foo, bar".
        state.appendChatLine(command + ", " + argument);
    }
}

} // namespace tablelink
