/*
 * Packs a command and its argument into bytes for the sockets, and applies a received command to
 * the station's state. A broadcast is encoded once and the same bytes go to each open connection.
 */
#include "core/message.h"

#include "core/closed_message.h"
#include "core/station_error.h"
#include "core/station_state.h"

#include <charconv>

namespace tablelink {

void sendToServer(ClientSocket& socket, std::string_view command, std::string_view argument) {
    socket.write(encodeClosedMessage(command, argument));
}

void sendToClients(ServerSocket& socket, std::string_view command, std::string_view argument) {
    sendEncodedToClients(socket, encodeClosedMessage(command, argument));
}

void sendEncodedToClients(ServerSocket& socket, std::string_view bytes) {
    for (Connection* connection : socket.connections()) {
        if (connection->isOpen())
            connection->write(bytes);
    }
}

void handleCommonMessage(StationState& state, const std::string& command,
                         const std::string& argument) {
    // A command that is neither of these is not dropped: it shows in the chat as "command,
    // argument".
    if (command == command::Message)
        state.appendChatLine(argument);
    else if (command == command::UserList)
        state.userList().setCommaText(argument);
    else
        state.appendChatLine(command + ", " + argument);
}

int parseDecimal(const std::string& text) {
    std::string_view digits = text;
    const bool plus = digits.starts_with('+');
    if (plus)
        digits.remove_prefix(1);
    int value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // from_chars takes a minus but no plus, hence the plus removed above; without the last test
    // "+-5" would read as -5. Text left over, as in "12a", and a value beyond int throw too.
    if (digits.empty() || ec != std::errc() || ptr != end || (plus && digits.starts_with('-')))
        throw NotIntegerError(text);
    return value;
}

} // namespace tablelink
