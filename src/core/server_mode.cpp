#include "core/server_mode.h"

#include "core/chat_text_guard.h"
#include "core/closed_message.h"
#include "core/comma_text.h"
#include "core/limit_notices.h"
#include "core/participant_names.h"
#include "core/station_state.h"

#include <algorithm>
#include <utility>

namespace tablelink {

namespace {

// Every station must be able to read the participant list as one message.
bool listFits(const std::vector<std::string>& rows) {
    return encodeClosedMessage(command::UserList, encodeCommaText(rows)).size() <=
           MessageFramer::MaxMessageBytes;
}

} // namespace

ServerMode::ServerMode(StationState& state, ServerSocket& socket, Pause& pause, Timer& timer,
                       UserNotices& notices)
    : m_state(state), m_socket(socket), m_pause(pause), m_timer(timer), m_notices(notices) {}

ServerMode::~ServerMode() {
    for (auto& [connection, peer] : m_peers)
        m_timer.cancel(peer.idleFlush);
}

void ServerMode::onListening() {
    m_dice.clear();
    m_state.setMode(StationMode::Server);
    m_state.socketList().push_back("");
    m_state.userList().append(tableName(m_state.ownUserName(), {}));
    m_state.setGmIndex(0);
    m_state.setGmSelector(true, true);
    m_state.setGmRights(true);
}

void ServerMode::onClientRead(Connection& connection, std::string_view bytes) {
    // A connection whose departure has been handled is not taken up again.
    if (!connection.isOpen())
        return;
    Peer& peer = m_peers[&connection];
    const FramedReads reads = peer.framer.take(bytes);
    armIdleFlush(connection, peer);
    handleMessages(connection, peer, reads.messages);
}

void ServerMode::armIdleFlush(Connection& connection, Peer& peer) {
    m_timer.cancel(std::exchange(peer.idleFlush, 0));
    if (peer.framer.awaitsIdleFlush())
        peer.idleFlush = m_timer.callAfter(MessageFramer::IdleFlushDelay,
                                           [this, c = &connection] { idleFlush(c); });
}

// The sender has finished its write: what it completes is handled like a read of its own.
void ServerMode::idleFlush(Connection* connection) {
    const auto it = m_peers.find(connection);
    if (it == m_peers.end())
        return;
    it->second.idleFlush = 0;
    const FramedReads reads = it->second.framer.flushIdle();
    handleMessages(*connection, it->second, reads.messages);
    sendRelayed();
}

void ServerMode::handleMessages(Connection& connection, Peer& peer,
                                const std::vector<FramedMessage>& messages) {
    for (const FramedMessage& message : messages) {
        // A failed write may have ended this connection meanwhile; its departure is handled,
        // so what it sent after that must not register it again.
        if (!connection.isOpen() || !m_peers.contains(&connection))
            break;
        runReported(m_notices, [&] { handleMessage(connection, peer, message); });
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

// Only what stations send to a server counts; the server's own commands, and anything else,
// would only let a connection speak with the server's voice.
void ServerMode::handleMessage(Connection& connection, Peer& peer, const FramedMessage& message) {
    if (message.command == command::AddUser)
        addUser(connection, peer, message.argument);
    else if (message.command == command::ReNameUser)
        renameUser(connection, peer, message.argument);
    else if (message.command == command::Message)
        relay(connection, peer, message.argument);
}

void ServerMode::addUser(Connection& connection, Peer& peer, const std::string& name) {
    // One row per connection: a second row would outlive the connection's departure.
    if (rowOf(connection) > 0)
        return;
    std::vector<std::string> rows = m_state.userList().rows();
    rows.push_back(tableName(name, rows));
    if (!listFits(rows)) {
        connection.write(encodeClosedMessage(command::Message, noticeLine(notice::TableFull)));
        return;
    }
    peer.declaredName = name;
    m_state.socketList().push_back(connection.handleText());
    m_state.userList().append(std::move(rows.back()));
    sendToAll(command::UserList, m_state.userList().commaText());
    m_pause.wait(kSendPause);
    sendToAll(command::GMUser, std::to_string(m_state.gmIndex()));
}

void ServerMode::renameUser(Connection& connection, Peer& peer, const std::string& name) {
    const int row = rowOf(connection);
    if (row < 1)
        return;
    // The declared name counts even when the list keeps the old one: it is how the
    // participant's station begins its lines.
    peer.declaredName = name;
    if (renameRow(row, name))
        sendToAll(command::UserList, m_state.userList().commaText());
}

// False when the row keeps its name because the list would grow past the maximum.
bool ServerMode::renameRow(int row, std::string_view declared) {
    std::string name = tableName(declared, otherNames(row));
    std::vector<std::string> rows = m_state.userList().rows();
    rows.at(static_cast<std::size_t>(row)) = name;
    if (!listFits(rows))
        return false;
    m_state.userList().replace(row, std::move(name));
    return true;
}

// A chat line names its sender: only a registered connection may relay a line, and only under
// the name it declared, which the line then carries as its row shows it, so that nobody can
// speak for somebody else.
void ServerMode::relay(Connection& connection, const Peer& peer, const std::string& line) {
    const int row = rowOf(connection);
    if (row < 1)
        return;
    const auto attributed = attributedLine(line, peer.declaredName, m_state.userList().at(row));
    if (!attributed)
        return;
    std::string bytes = encodeClosedMessage(command::Message, *attributed);
    // What a station could not read whole is not sent; the name or the quoting made it grow.
    if (bytes.size() > MessageFramer::MaxHeldBytes)
        return;
    m_state.appendChatLine(*attributed);
    m_relayed += bytes;
    rollFor(row, *attributed);
}

// The serving station rolls for every registered row's chat line, its own included; the
// results follow the typed line, each to the seats its audience names.
void ServerMode::rollFor(int row, std::string_view line) {
    const std::string& name = m_state.userList().at(row);
    const std::string prefix = name + " : ";
    if (!line.starts_with(prefix))
        return;
    const auto& seats = m_state.socketList();
    const int gm = m_state.gmIndex();
    const std::string gmSeat = gm >= 0 ? seats.at(static_cast<std::size_t>(gm)) : std::string();
    const auto lines = m_dice.take({seats.at(static_cast<std::size_t>(row)), name},
                                   line.substr(prefix.size()), gmSeat);
    for (const DiceTableLine& diceLine : lines)
        sendDiceLine(diceLine);
}

void ServerMode::sendDiceLine(const DiceTableLine& line) {
    sendRelayed();
    if (line.audience.includes(kServerSeat))
        m_state.appendChatLine(line.text);
    const std::string bytes = encodeClosedMessage(command::Message, line.text);
    for (Connection* connection : m_socket.connections()) {
        if (connection->isOpen() && line.audience.includes(connection->handleText()))
            connection->write(bytes);
    }
}

void ServerMode::onClientGone(Connection& connection) {
    if (auto node = m_peers.extract(&connection)) {
        Peer& peer = node.mapped();
        m_timer.cancel(peer.idleFlush);
        // The end of the stream ends what it sent last, as an idle gap would.
        const FramedReads reads = peer.framer.flushIdle();
        for (const FramedMessage& message : reads.messages) {
            if (message.command == command::Message)
                runReported(m_notices, [&] { relay(connection, peer, message.argument); });
        }
    }
    const int row = rowOf(connection);
    if (row < 1)
        return;
    m_dice.seatLeft(connection.handleText());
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

// `line` begins with the own name, which row 0 shows as the table made it.
void ServerMode::sendChatLine(const std::string& line) {
    const std::string shown = attributedLine(line, m_state.ownUserName(), m_state.userList().at(0))
                                  .value_or(safeChatLine(line));
    m_state.appendChatLine(shown);
    sendToAll(command::Message, shown);
    rollFor(0, shown);
}

void ServerMode::announceOwnName() {
    if (renameRow(0, m_state.ownUserName()))
        sendToAll(command::UserList, m_state.userList().commaText());
}

void ServerMode::leave() {
    sendRelayed();
    m_socket.close();
    for (auto& [connection, peer] : m_peers)
        m_timer.cancel(peer.idleFlush);
    m_peers.clear();
    m_dice.clear();
    m_state.leaveMode();
}

int ServerMode::rowOf(const Connection& connection) const {
    const auto& sockets = m_state.socketList();
    const auto it = std::find(sockets.begin(), sockets.end(), connection.handleText());
    return it == sockets.end() ? -1 : static_cast<int>(it - sockets.begin());
}

std::vector<std::string> ServerMode::otherNames(int row) const {
    std::vector<std::string> names = m_state.userList().rows();
    names.erase(names.begin() + row);
    return names;
}

} // namespace tablelink
