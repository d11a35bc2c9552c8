#include "core/server_mode.h"

#include "core/station_state.h"

#include <algorithm>
#include <utility>

namespace tablelink {

ServerMode::ServerMode(StationState& state, ServerSocket& socket, Pause& pause,
                       UserNotices& notices)
    : m_state(state), m_socket(socket), m_pause(pause), m_notices(notices) {}

void ServerMode::onListening() {
    m_state.setMode(StationMode::Server);
    m_state.socketList().push_back("");
    m_state.userList().append(m_state.ownUserName());
    m_state.setGmIndex(0);
    m_state.setGmSelector(true, true);
    m_state.setGmRights(true);
}

void ServerMode::onClientRead(Connection& connection, std::string_view bytes) {
    const auto rows = m_readers[&connection].take(bytes);
    if (!rows)
        return;
    // A read of exactly two rows is one message; an even number above two is taken as
    // consecutive messages; any other read does not fit and is ignored.
    if (rows->size() < 2 || rows->size() % 2 != 0)
        return;
    for (std::size_t i = 0; i < rows->size(); i += 2) {
        // A failed write may have ended this connection meanwhile; its departure is handled,
        // so what it sent after that must not register it again.
        if (!connection.isOpen())
            break;
        const Message message{(*rows)[i], (*rows)[i + 1]};
        runReported(m_notices, [&] { handleMessage(connection, message); });
    }
}

void ServerMode::onReadsHandled() {
    sendRelayed();
}

void ServerMode::sendRelayed() {
    if (m_relayed.empty())
        return;
    const std::string bytes = std::exchange(m_relayed, {});
    sendEncodedToClients(m_socket, bytes);
}

// Everything the server sends goes out in the order it was decided: lines held back first.
void ServerMode::sendToAll(std::string_view command, std::string_view argument) {
    sendRelayed();
    sendToClients(m_socket, command, argument);
}

void ServerMode::handleMessage(Connection& connection, const Message& message) {
    const std::string& command = message.command;
    if (command == command::AddUser)
        addUser(connection, message.argument);
    else if (command == command::ReNameUser)
        renameUser(connection, message.argument);
    else if (command == command::UserList || command == command::GMUser ||
             command == command::GMMode || command == command::Disconnect)
        return; // control commands are the server's alone
    else
        relay(connection, message);
}

void ServerMode::addUser(Connection& connection, const std::string& name) {
    // One row per connection: a second row would outlive the connection's departure.
    if (rowOf(connection) > 0)
        return;
    m_state.socketList().push_back(connection.handleText());
    m_state.userList().append(name);
    sendToAll(command::UserList, m_state.userList().commaText());
    m_pause.wait(kSendPause);
    sendToAll(command::GMUser, std::to_string(m_state.gmIndex()));
}

void ServerMode::renameUser(Connection& connection, const std::string& name) {
    const int row = rowOf(connection);
    if (row < 1)
        return;
    m_state.userList().replace(row, name);
    sendToAll(command::UserList, m_state.userList().commaText());
}

// A chat line names its sender: only a registered connection may relay a line, and only under
// its own name, so that nobody can speak for somebody else.
void ServerMode::relay(Connection& connection, const Message& message) {
    if (message.command == command::Message) {
        const int row = rowOf(connection);
        if (row < 1 || !message.argument.starts_with(m_state.userList().at(row) + " : "))
            return;
    }
    handleCommonMessage(m_state, message.command, message.argument);
    if (message.command == command::Message)
        m_relayed += encodeMessage(message.command, message.argument);
    else
        sendToAll(message.command, message.argument);
}

void ServerMode::onClientGone(Connection& connection) {
    m_readers.erase(&connection);
    const int row = rowOf(connection);
    if (row < 1)
        return;
    const int gm = m_state.gmIndex();
    if (row == gm) {
        m_state.setGmIndex(0);
        m_state.setGmRights(true);
    } else if (row < gm) {
        // Keep naming the same participant once the rows below it move up.
        m_state.setGmIndex(gm - 1);
    }
    auto& sockets = m_state.socketList();
    sockets.erase(sockets.begin() + row);
    m_state.userList().remove(row);
    sendToAll(command::Disconnect, std::to_string(row));
}

void ServerMode::pickGameMaster(int row) {
    sendRelayed();
    m_state.setGmIndex(row);
    if (row == 0) {
        m_state.setGmRights(true);
        sendToAll(command::GMMode, "False");
    } else if (row > 0) {
        m_state.setGmRights(false);
        // A copy: a failed write below runs a departure that moves the rows.
        const std::string chosen = m_state.socketList().at(static_cast<std::size_t>(row));
        for (Connection* connection : m_socket.connections()) {
            if (connection->isOpen())
                connection->write(connection->handleText() == chosen ? kGmModeTrueRaw
                                                                     : kGmModeFalseRaw);
        }
    }
    m_pause.wait(kSendPause);
    sendToAll(command::GMUser, std::to_string(m_state.gmIndex()));
}

void ServerMode::sendChatLine(const std::string& line) {
    m_state.appendChatLine(line);
    sendToAll(command::Message, line);
}

void ServerMode::announceOwnName() {
    m_state.userList().replace(0, m_state.ownUserName());
    sendToAll(command::UserList, m_state.userList().commaText());
}

void ServerMode::leave() {
    sendRelayed();
    m_socket.close();
    m_readers.clear();
    m_state.leaveMode();
}

int ServerMode::rowOf(const Connection& connection) const {
    const auto& sockets = m_state.socketList();
    const auto it = std::find(sockets.begin(), sockets.end(), connection.handleText());
    return it == sockets.end() ? -1 : static_cast<int>(it - sockets.begin());
}

} // namespace tablelink
