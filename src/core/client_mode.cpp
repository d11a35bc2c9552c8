/*
 * Turns socket events into changes of the shared station state, and the user's own actions into
 * messages to the server. Bytes pass through the assembler, are paired as command and argument
 * rows, and reach the state one message at a time. Connecting and disconnecting both clear the
 * assembler, so no partial read survives into the next connection.
 */
#include "core/client_mode.h"

#include "core/station_error.h"
#include "core/station_state.h"

namespace tablelink {

ClientMode::ClientMode(StationState& state, ClientSocket& socket, UserNotices& notices)
    : m_state(state), m_socket(socket), m_notices(notices) {}

void ClientMode::onConnected() {
    m_state.setMode(StationMode::Client);
    m_reader.reset();
    sendToServer(m_socket, command::AddUser, m_state.ownUserName());
    m_state.setGmSelector(true, false);
}

void ClientMode::onRead(std::string_view bytes) {
    const auto rows = m_reader.take(bytes);
    if (!rows)
        return;
    if (rows->size() < 2)
        throw IndexError(static_cast<int>(rows->size()));
    // An even number of rows above two is taken as consecutive messages, each reported on its
    // own; otherwise rows 0 and 1 are the message and the rest is dropped.
    const std::size_t count = rows->size() % 2 == 0 ? rows->size() : 2;
    // Four rows give two messages; five give only the first pair.
    for (std::size_t i = 0; i < count; i += 2) {
        const Message message{(*rows)[i], (*rows)[i + 1]};
        runReported(m_notices, [&] { handleMessage(message); });
    }
}

// GMMode grants rights only for the exact text "True"; any other argument takes them away.
void ClientMode::handleMessage(const Message& message) {
    if (message.command == command::GMUser)
        m_state.setGmIndex(parseDecimal(message.argument));
    else if (message.command == command::GMMode)
        m_state.setGmRights(message.argument == "True");
    else if (message.command == command::Disconnect)
        disconnectRow(message.argument);
    else
        handleCommonMessage(m_state, message.command, message.argument);
}

// Keeps the GM index on the same participant: with the GM at 3, removing row 1 gives 2, removing
// row 3 gives 0, and removing row 5 leaves 3.
void ClientMode::disconnectRow(const std::string& argument) {
    const int row = parseDecimal(argument);
    const int gm = m_state.gmIndex();
    if (row == gm)
        m_state.setGmIndex(0);
    else if (row >= 0 && row < gm)
        m_state.setGmIndex(gm - 1); // the server lowers it the same way
    m_state.userList().remove(row);
}

void ClientMode::onDisconnected() {
    m_reader.reset();
    m_state.leaveMode();
}

void ClientMode::onConnectFailed() {
    m_notices.beep();
    m_notices.showConnectFailure();
}

void ClientMode::sendChatLine(const std::string& line) {
    sendToServer(m_socket, command::Message, line);
}

void ClientMode::announceOwnName() {
    sendToServer(m_socket, command::ReNameUser, m_state.ownUserName());
}

// Closes the socket only; the mode is left in onDisconnected.
void ClientMode::leave() {
    m_socket.close();
}

} // namespace tablelink
