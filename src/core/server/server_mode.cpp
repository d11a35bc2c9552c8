#include "core/server/server_mode.h"

#include "core/server/chat_text_guard.h"
#include "core/server/limit_notices.h"
#include "core/state/participant_names.h"
#include "core/state/station_state.h"
#include "core/wire/closed_message.h"
#include "core/wire/comma_text.h"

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

ServerMode::Peer::Peer(Connection& connection, Timer& timer, const ServerLimits& limits)
    : framer(MessageFramer::Commands::Protocol, connection.wireCharset()), channel(connection),
      output(channel, timer, kSendPause, OutputLimits::off(), nullptr), renames(limits.renames),
      chatLines(limits.chatLines) {}

ServerMode::ServerMode(StationState& state, ServerSocket& socket, Timer& timer,
                       UserNotices& notices)
    : m_state(state), m_socket(socket), m_timer(timer), m_notices(notices) {}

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
    m_admission.emplace(m_limits, m_timer,
                        [this](const std::string& handle) { joinTimedOut(handle); });
}

// The refusal goes to the newcomer alone, before anything else reaches it.
void ServerMode::onClientAccepted(Connection& connection) {
    if (!m_admission || !connection.isOpen())
        return;
    const Refusal refusal = m_admission->admit(connection.handleText(), connection.peerAddress());
    if (refusal != Refusal::None)
        closeWithNotice(connection, refusalText(refusal));
}

void ServerMode::joinTimedOut(const std::string& handle) {
    for (Connection* connection : m_socket.connections()) {
        if (connection->handleText() == handle && connection->isOpen() && rowOf(*connection) < 1) {
            closeWithNotice(*connection, joinTimeoutText(m_limits.joinTimeout));
            return;
        }
    }
}

ServerMode::Peer& ServerMode::peerOf(Connection& connection) {
    return m_peers.try_emplace(&connection, connection, m_timer, m_limits).first->second;
}

void ServerMode::onClientRead(Connection& connection, std::string_view bytes) {
    // A connection whose departure has been handled is not taken up again.
    if (!connection.isOpen())
        return;
    Peer& peer = peerOf(connection);
    if (peer.leaving)
        return;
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
    sendEncodedToAll(bytes);
}

// Everything the server sends goes out in the order it was decided: lines held back first.
void ServerMode::sendToAll(std::string_view command, std::string_view argument, Pacing pacing) {
    sendRelayed();
    sendEncodedToAll(encodeClosedMessage(command, argument), pacing);
}

// Every open connection in order of acceptance, the sender of a relayed message included.
void ServerMode::sendEncodedToAll(std::string_view bytes, Pacing pacing) {
    for (Connection* connection : m_socket.connections()) {
        if (connection->isOpen())
            peerOf(*connection).output.send(bytes, pacing);
    }
}

// To `connection` alone, after what was decided before it.
void ServerMode::sendNotice(Connection& connection, std::string_view text) {
    sendRelayed();
    if (connection.isOpen())
        peerOf(connection).output.send(encodeClosedMessage(command::Message, noticeLine(text)));
}

void ServerMode::closeWithNotice(Connection& connection, std::string_view text) {
    sendNotice(connection, text);
    if (!connection.isOpen())
        return;
    peerOf(connection).leaving = true;
    connection.close();
}

// A request over its rate is dropped; the offender hears of it at most once a second.
bool ServerMode::allowed(Connection& connection, RateLimiter& limiter, std::string_view tooFast) {
    switch (limiter.take(m_timer.now())) {
    case RateDecision::Allow:
        return true;
    case RateDecision::DropAndNotify:
        sendNotice(connection, tooFast);
        connection.holdReading(RateLimiter::NoticeInterval / 10);
        return false;
    case RateDecision::DropSilently:
        connection.holdReading(RateLimiter::NoticeInterval / 10);
        return false;
    }
    return false;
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
        sendNotice(connection, notice::TableFull);
        return;
    }
    peer.declaredName = name;
    if (m_admission)
        m_admission->joined(connection.handleText());
    m_state.socketList().push_back(connection.handleText());
    m_state.userList().append(std::move(rows.back()));
    sendToAll(command::UserList, m_state.userList().commaText(), {true, TableState::UserList});
    sendToAll(command::GMUser, std::to_string(m_state.gmIndex()), {false, TableState::GmIndex});
}

void ServerMode::renameUser(Connection& connection, Peer& peer, const std::string& name) {
    const int row = rowOf(connection);
    if (row < 1 || !allowed(connection, peer.renames, notice::RenameTooFast))
        return;
    // The declared name counts even when the list keeps the old one: it is how the
    // participant's station begins its lines.
    peer.declaredName = name;
    if (renameRow(row, name))
        sendToAll(command::UserList, m_state.userList().commaText(), {false, TableState::UserList});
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
void ServerMode::relay(Connection& connection, Peer& peer, const std::string& line) {
    const int row = rowOf(connection);
    if (row < 1 || !allowed(connection, peer.chatLines, notice::ChatTooFast))
        return;
    const auto attributed = attributedLine(line, peer.declaredName, m_state.userList().at(row));
    if (!attributed)
        return;
    std::string bytes = encodeClosedMessage(command::Message, *attributed);
    // What a station could not read whole is not sent; the name or the quoting made it grow.
    if (wireBytesOf(bytes, connection.wireCharset()) > MessageFramer::MaxHeldBytes)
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
            peerOf(*connection).output.send(bytes);
    }
}

// The departing connection is still listed and open here, and its output takes the departure
// too; its peer goes last, so that nothing sent meanwhile makes it a new one.
void ServerMode::onClientGone(Connection& connection) {
    if (m_admission)
        m_admission->left(connection.handleText());
    struct Forget {
        std::map<Connection*, Peer>& peers;
        Connection* connection;
        ~Forget() { peers.erase(connection); }
    } forget{m_peers, &connection};
    if (const auto it = m_peers.find(&connection); it != m_peers.end()) {
        Peer& peer = it->second;
        m_timer.cancel(std::exchange(peer.idleFlush, 0));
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
    sendToAll(command::Disconnect, std::to_string(row), {false, TableState::RowEdit});
}

void ServerMode::pickGameMaster(int row) {
    sendRelayed();
    m_state.setGmIndex(row);
    const Pacing rights{true, TableState::None};
    if (row == 0) {
        m_state.setGmRights(true);
        sendToAll(command::GMMode, "False", rights);
    } else if (row > 0) {
        m_state.setGmRights(false);
        // A copy: a failed write below runs a departure that moves the rows.
        const std::string chosen = m_state.socketList().at(static_cast<std::size_t>(row));
        for (Connection* connection : m_socket.connections()) {
            if (connection->isOpen())
                peerOf(*connection)
                    .output.send(connection->handleText() == chosen ? kGmModeTrueRaw
                                                                    : kGmModeFalseRaw,
                                 rights);
        }
    }
    sendToAll(command::GMUser, std::to_string(m_state.gmIndex()), {false, TableState::GmIndex});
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
        sendToAll(command::UserList, m_state.userList().commaText(), {false, TableState::UserList});
}

void ServerMode::leave() {
    sendRelayed();
    m_socket.close();
    for (auto& [connection, peer] : m_peers)
        m_timer.cancel(peer.idleFlush);
    m_peers.clear();
    m_dice.clear();
    m_admission.reset();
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
