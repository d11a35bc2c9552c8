/*
 * Joins the user's actions and the events of both sockets to the handler of the station's mode,
 * server or client. Actions pick the handler through currentMode(), which gives null outside a
 * mode; socket events go straight to the handler of their side. Work that may throw runs inside
 * reported(), whose false result is taken as failure. m_reconnect decides on further client tries,
 * and m_closingClient marks the disconnects this station causes itself, which must not start any.
 */
#include "core/station.h"

#include "core/base/error_texts.h"
#include "core/base/notice_texts.h"
#include "core/base/speaker_split.h"
#include "core/base/station_error.h"
#include "core/character/character_speaker.h"
#include "core/character/character_texts.h"
#include "core/server/removal_request.h"
#include "core/wire/closed_message.h"
#include "core/wire/message_framer.h"
#include "core/wire/wire_byte_counter.h"

namespace tablelink {

Station::Station(ServerSocket& server, ClientSocket& client, Timer& timer, UserAlerts& alerts)
    : m_server(server), m_client(client), m_alerts(alerts),
      m_serverMode(m_state, server, timer, alerts), m_clientMode(m_state, client, timer, alerts),
      m_reconnect(timer, m_state, [this] { startClientAttempt(); }) {
    m_server.setEvents(this);
    m_client.setEvents(this);
    m_clientMode.setLeave([this] { leave(); });
}

Station::~Station() {
    // The sockets are only referred to and may live on, so they must stop calling into this
    // object.
    m_server.setEvents(nullptr);
    m_client.setEvents(nullptr);
}

void Station::openServer(std::int32_t port) {
    reported([&] {
        // Only the latest opening counts: a client attempt still pending is given up.
        m_reconnect.stop();
        // A client that is active is left alone here; only an opening not yet completed is closed.
        if (!m_client.isActive())
            m_client.close();
        m_server.open(port);
        // Told after open(), so a failed opening announces nothing, and with the socket's own port
        // rather than the one asked for.
        if (m_modeEvents != nullptr)
            m_modeEvents->serverOpened(m_server.localPort());
    });
}

// The user's opening: a resume token kept from before is for the tries of reconnecting only.
void Station::openClient(const std::string& address, std::int32_t port) {
    m_clientMode.forgetResume();
    m_reconnect.remember(address, port);
    startClientAttempt();
}

// The user's opening, and each try to reconnect.
void Station::startClientAttempt() {
    const bool started = reported([&] {
        if (m_modeEvents != nullptr)
            m_modeEvents->clientOpening(m_reconnect.address(),
                                        static_cast<std::uint16_t>(m_reconnect.port()));
        // A disconnect that arrives during open() belongs to an earlier connection being replaced,
        // and clientDisconnect() must not take it for a loss. The flag is lowered again after
        // reported(), since an exception from open() skips the line that lowers it here.
        m_closingClient = true;
        m_client.open(m_reconnect.address(), m_reconnect.port());
        m_closingClient = false;
    });
    m_closingClient = false;
    if (!started)
        m_reconnect.tryLater();
}

void Station::setServerPasswords(TablePasswords passwords) {
    m_serverMode.setPasswords(std::move(passwords));
}

void Station::setClientPasswords(TablePasswords passwords) {
    m_clientMode.setPasswords(std::move(passwords));
}

void Station::proveGameMaster(std::string password) {
    reported([&] { m_clientMode.proveGameMaster(std::move(password)); });
}

std::optional<std::string> Station::proofMessage(PasswordKind kind) const {
    return m_clientMode.proofMessage(kind);
}

void Station::answerChallenge(const std::string& tableProof, const std::string& gmProof) {
    reported([&] { m_clientMode.answerChallenge(tableProof, gmProof); });
}

void Station::setProofHmac(const ProofHmac& hmac) {
    m_serverMode.setProofHmac(hmac);
    m_clientMode.setProofHmac(hmac);
}

bool Station::sendChatLine(const std::string& typed, const std::string& character) {
    const std::string& own = m_state.ownUserName();
    const std::string line =
        spokenLine(character.empty() ? own : characterSpeaker(character, own), typed);
    ModeHandler* mode = currentMode();
    if (mode == nullptr)
        return false;
    // The one place that decides whether a line can go: what was typed goes out unaltered or not
    // at all, and the whole message fits the maximum as it will be on the wire.
    const WireEnd& wire = m_state.mode() == StationMode::Server
                              ? static_cast<const WireEnd&>(m_server)
                              : static_cast<const WireEnd&>(m_client);
    // Checked on the typed words first, so that the user gets a notice naming the charset instead
    // of altered text.
    if (!wire.carries(typed)) {
        m_state.appendNotice(unsendableLineNotice(codePageName(wire.wireCharset())));
        return false;
    }
    return reported([&] {
        OutgoingLine outgoing{line, encodeClosedMessage(command::Message, line)};
        // The size is that of the whole encoded message, speaker included, in the wire's charset:
        // a kana takes 3 bytes in UTF-8 but 2 in code page 932. The exception ends in reported(),
        // and the caller gets false.
        if (wireBytesOf(outgoing.message, wire.wireCharset()) > MessageFramer::MaxMessageBytes)
            throw LineTooLongError(MessageFramer::MaxMessageBytes);
        mode->sendChatLine(outgoing);
    });
}

bool Station::sendCharacterLine(const std::string& prefix, const std::string& typed,
                                const CharacterBook& book) {
    if (currentMode() == nullptr)
        return false;
    // Unknown and recursive variables are only noted and the line still goes out; an expansion
    // that is too long stops it. The prefix is joined on afterwards and so is not expanded.
    const PaletteExpansion expanded = book.expand(typed);
    if (!expanded.unknown.empty())
        m_state.appendNotice(unknownVariablesText(expanded.unknown));
    if (!expanded.recursive.empty())
        m_state.appendNotice(recursiveVariablesText(expanded.recursive));
    if (expanded.tooLong) {
        m_state.appendNotice(expansionTooLongText());
        return false;
    }
    return sendChatLine(prefix + expanded.text, book.speaker());
}

// This changes the state alone; announceOwnName() is what reaches the mode's handler, and it does
// nothing outside a mode.
void Station::setOwnUserName(std::string name) {
    m_state.setOwnUserName(std::move(name));
}

void Station::announceOwnName() {
    if (ModeHandler* mode = currentMode())
        reported([&] { mode->announceOwnName(); });
}

void Station::removeParticipant(const std::string& name, Removal removal,
                                const std::string& reason) {
    // The request travels as a chat line, so it works from either mode, needs one to be active and
    // obeys the limits of sendChatLine().
    sendChatLine(removalRequestLine(removal, name, reason));
}

void Station::pickGameMaster(int row) {
    reported([&] {
        // Outside server mode the pick is ignored without an error, while a bad row at the server
        // throws and goes through reported().
        if (m_state.mode() != StationMode::Server)
            return;
        if (row < 0 || row >= m_state.userList().size())
            throw IndexError(row);
        m_serverMode.pickGameMaster(row);
    });
}

void Station::leave() {
    // Between tries the mode may already be none. The reconnecting is therefore ended before the
    // mode is looked at, or leaving would return early and the tries would go on.
    if (m_reconnect.isActive()) {
        m_reconnect.stop();
        m_client.close(); // a try still pending
    }
    ModeHandler* mode = currentMode();
    if (mode == nullptr)
        return;
    if (m_modeEvents != nullptr)
        m_modeEvents->leaving();
    // Raised for the whole leave, so that the disconnect it causes does not begin a reconnect.
    m_closingClient = true;
    reported([&] { mode->leave(); });
    m_closingClient = false;
}

ModeHandler* Station::currentMode() {
    switch (m_state.mode()) {
    case StationMode::Server:
        return &m_serverMode;
    case StationMode::Client:
        return &m_clientMode;
    case StationMode::None:
        break;
    }
    return nullptr;
}

void Station::toggleGameMasterScreen() {
    m_state.setGmScreenRequested(!m_state.gmScreenRequested());
}

void Station::gmScreenClosed() {
    m_state.setGmScreenRequested(false);
}

void Station::chooseGameSystem(const GameSystem* system) {
    reported([&] { m_serverMode.setGameSystem(system); });
}

void Station::serverListen() {
    reported([&] { m_serverMode.onListening(); });
}

void Station::serverClientAccepted(Connection& connection) {
    reported([&] { m_serverMode.onClientAccepted(connection); });
}

void Station::serverClientRead(Connection& connection, std::string_view bytes) {
    reported([&] { m_serverMode.onClientRead(connection, bytes); });
}

void Station::serverReadsHandled() {
    reported([&] { m_serverMode.onReadsHandled(); });
}

void Station::serverClientDisconnect(Connection& connection) {
    reported([&] { m_serverMode.onClientGone(connection); });
}

void Station::serverClientFailed(Connection& connection, const SocketFailure& failure) {
    // The participant is taken out first, and the socket's failure is shown only when that
    // succeeded.
    if (reported([&] { m_serverMode.onClientGone(connection); }))
        reportFailure(failure);
}

void Station::clientConnect() {
    m_reconnect.connected();
    reported([&] { m_clientMode.onConnected(); });
}

void Station::clientRead(std::string_view bytes) {
    reported([&] { m_clientMode.onRead(bytes); });
    // A connection alone is not yet a join: only a client that has received participants counts as
    // being at the table. This is asked after each read, so joined() is called again for later
    // ones.
    if (m_state.mode() == StationMode::Client && !m_state.userList().empty())
        m_reconnect.joined();
}

// The tries begin before the mode ends, so that its observers already see the station
// reconnecting.
void Station::clientDisconnect() {
    // The table is gone, or this station was removed from it: not the connection.
    const bool staysAway =
        m_clientMode.tableEnded() || m_clientMode.wasRemoved() || m_clientMode.lacksPassword();
    // The reasons are read before onDisconnected() runs, while the handler still holds what it
    // knew of the connection.
    if (staysAway)
        m_reconnect.stop();
    // connectionLost() stands last so that it is not called when the station closed the connection
    // itself or is to stay away. The next try is set up only after the old mode has ended.
    const bool retry = !m_closingClient && !staysAway && m_reconnect.connectionLost();
    reported([&] { m_clientMode.onDisconnected(); });
    if (retry)
        m_reconnect.tryLater();
}

// A failed try while reconnecting is one line of the log, naming the next, and no dialog.
void Station::clientConnectFailed(OpeningTrouble::Cause cause) {
    if (m_reconnect.isActive()) {
        m_reconnect.tryFailed();
        return;
    }
    // Reached for a first opening, not for a try to reconnect, so the user is told which address
    // and port failed.
    if (m_modeEvents != nullptr)
        m_modeEvents->connectFailed();
    m_clientMode.onConnectFailed(OpeningTrouble{cause, m_reconnect.address(),
                                                static_cast<std::uint16_t>(m_reconnect.port())});
}

// No further tries: they would meet the same refusal.
void Station::clientRefused(const std::string& why) {
    // Stopped before the refusal is told, so whoever hears of it finds no reconnecting under way.
    m_reconnect.stop();
    if (m_modeEvents != nullptr)
        m_modeEvents->connectFailed();
    m_clientMode.onConnectRefused(why);
}

void Station::clientFailed(const SocketFailure& failure) {
    reportFailure(failure);
}

void Station::reportFailure(const SocketFailure& failure) {
    m_alerts.showErrorReport(
        withFullStop(socketErrorText(failure.description, failure.number, failure.api)));
}

} // namespace tablelink
