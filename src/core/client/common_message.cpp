#include "core/client/common_message.h"

#include "core/state/station_state.h"
#include "core/wire/message.h"

namespace tablelink {

void handleCommonMessage(StationState& state, const std::string& command,
                         const std::string& argument) {
    if (command == command::Message)
        state.appendChatLine(argument);
    else if (command == command::UserList)
        state.userList().setCommaText(argument);
    else
        state.appendChatLine(command + ", " + argument);
}

} // namespace tablelink
