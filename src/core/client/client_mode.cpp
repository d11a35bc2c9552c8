#include "core/client/client_mode.h"

#include "core/base/notice_texts.h"
#include "core/client/common_message.h"
#include "core/dice/dice_bot_text.h"
#include "core/state/removal_notice.h"
#include "core/state/station_state.h"
#include "core/wire/roll_commitment.h"
#include "core/wire/tablelink_message.h"

#include <algorithm>
#include <utility>

namespace tablelink {

namespace {

// What this client offers a tablelink server in its hello.
const std::vector<std::string>& clientFeatures() {
    static const std::vector<std::string> features{std::string(tablelinkFeature::History),
                                                   std::string(tablelinkFeature::Resume)};
    return features;
}

} // namespace

ClientMode::ClientMode(StationState& state, ClientSocket& socket, Timer& timer, UserAlerts& alerts)
    : m_state(state), m_socket(socket), m_timer(timer), m_alerts(alerts) {}

ClientMode::~ClientMode() {
    m_timer.cancel(m_idleFlush);
    m_timer.cancel(m_leaveDue);
}

void ClientMode::onConnected() {
    m_tableEnded = false;
    m_helloSent = false;
    m_serverFeatures.reset();
    m_earlierLines = 0;
    m_departed.clear();
    m_removed = false;
    m_challenge.reset();
    m_lacksPassword = false;
    m_state.setMode(StationMode::Client);
    if (const auto certificate = m_socket.serverCertificate())
        m_state.appendNotice(
            serverCertificateNotice(certificate->fingerprint, certificate->firstSeen));
    resetReader();
    sendToServer(m_socket, command::AddUser, m_state.ownUserName());
    m_state.setGmSelector(true, false);
}

void ClientMode::onRead(std::string_view bytes) {
    const FramedReads reads = m_framer.take(bytes);
    armIdleFlush();
    sayHelloOnce();
    handleMessages(reads.messages);
}

// Only a tablelink server ends its messages with a line feed, so an unmodified one never hears a
// command it does not know, even at the address and port of one that gave this station a token
// (the user's own opening forgets it). A station that comes back presents its token just before
// its hello, so that the server takes it up as the participant it was.
void ClientMode::sayHelloOnce() {
    if (m_helloSent || !m_framer.knowsClosedPeer())
        return;
    m_helloSent = true;
    // Commitments need SHA-256 to be checked.
    std::vector<std::string> features = clientFeatures();
    if (m_state.rollSeals().checks())
        features.emplace_back(tablelinkFeature::Commitment);
    std::string bytes;
    if (!m_resumeToken.empty())
        bytes = encodeTablelinkMessage(tablelinkVerb::Resume, {m_resumeToken});
    bytes += encodeTablelinkMessage(tablelinkVerb::Hello, helloFields(features));
    m_socket.write(bytes);
}

bool ClientMode::serverOffers(std::string_view feature) const {
    return m_serverFeatures && std::find(m_serverFeatures->begin(), m_serverFeatures->end(),
                                         feature) != m_serverFeatures->end();
}

// Between tablelink stations only; a verb this client does not know is ignored, never shown.
void ClientMode::handleTablelink(const std::string& argument) {
    const auto message = decodeTablelinkMessage(argument);
    if (!message || !m_helloSent || takePasswordMessage(*message))
        return;
    const std::string& verb = message->verb;
    if (verb == tablelinkVerb::Hello && !m_serverFeatures) {
        takeHelloAnswer(*message);
    } else if (verb == tablelinkVerb::History) {
        takeEarlierLine(message->field(0), LineOrigin::History);
    } else if (verb == tablelinkVerb::HistoryEnd || verb == tablelinkVerb::MissedEnd) {
        if (verb == tablelinkVerb::HistoryEnd && m_earlierLines > 0)
            m_state.appendNotice(std::string(HistoryDividerNotice));
        m_earlierLines = 0;
    } else if (verb == tablelinkVerb::Missed) {
        takeEarlierLine(message->field(0), LineOrigin::Missed);
    } else if (verb == tablelinkVerb::Token) {
        m_resumeToken = message->field(0);
    } else if (verb == tablelinkVerb::ResumeRefused) {
        m_resumeToken.clear();
        m_state.appendNotice(std::string(ResumeRefusedNotice));
    } else if (verb == tablelinkVerb::Commitment || verb == tablelinkVerb::Proof) {
        takeRollNote(*message);
    }
}

// Kept to seal the roll's lines as they come; what the proof holds is checked there.
void ClientMode::takeRollNote(const TablelinkMessage& message) {
    const std::optional<int> number = rollNumberOf(message.field(0));
    if (!number)
        return;
    if (message.verb == tablelinkVerb::Commitment) {
        m_state.rollSeals().commit(*number, message.field(1));
    } else if (message.fields.size() >= 4) {
        m_state.rollSeals().prove(*number, {message.field(1),
                                            message.field(2),
                                            {message.fields.begin() + 3, message.fields.end()}});
    }
}

// Shown as what it is, below a header for the history and a divider for what was missed; it
// changes none of the table's settings.
void ClientMode::takeEarlierLine(const std::string& line, LineOrigin origin) {
    if (m_earlierLines++ == 0)
        m_state.appendNotice(
            std::string(origin == LineOrigin::History ? HistoryHeaderNotice : MissedDividerNotice));
    m_state.appendChatLine(line, origin);
}

void ClientMode::armIdleFlush() {
    m_timer.cancel(std::exchange(m_idleFlush, 0));
    if (const auto delay = m_framer.idleDelay())
        m_idleFlush = m_timer.callAfter(*delay, [this] { idleFlush(); });
}

// The server has finished its write: what it completes is handled like a read of its own.
void ClientMode::idleFlush() {
    m_idleFlush = 0;
    const FramedReads reads = m_framer.flushIdle();
    armIdleFlush();
    handleMessages(reads.messages);
}

// Each message is reported on its own, so that one that fails does not take the rest with it.
void ClientMode::handleMessages(const std::vector<FramedMessage>& messages) {
    for (const FramedMessage& message : messages) {
        runReported(m_alerts, [&] { handleMessage(message); });
        if (m_codePage.firstMismatch(message.argument, m_socket)) {
            const WireCharset chosen = m_codePage.chosen();
            m_state.appendNotice(
                serverCodePageNotice(codePageName(chosen), codePageName(otherCodePage(chosen))));
        }
    }
}

void ClientMode::handleMessage(const FramedMessage& message) {
    if (message.command == command::UserList || message.command == command::Disconnect) {
        const std::vector<std::string> before = m_state.userList().rows();
        if (message.command == command::Disconnect)
            disconnectRow(message.argument);
        else
            handleCommonMessage(m_state, message.command, message.argument);
        followDepartures(before);
    } else if (message.command == command::GMUser) {
        m_state.setGmIndex(parseDecimal(message.argument));
    } else if (message.command == command::GMMode) {
        m_state.setGmRights(message.argument == "True");
    } else if (message.command == command::Tablelink) {
        handleTablelink(message.argument);
    } else {
        if (message.command == command::Message && message.argument == kTableEndedLine) {
            m_tableEnded = true;
            m_resumeToken.clear();
        }
        // The cue of a table with a password, before this station joined: the challenge that
        // follows says what it means.
        if (message.command == command::Message && message.argument == kProtectedTableLine &&
            m_state.userList().empty())
            return;
        if (message.command == command::Message && isRemovalNotice(message.argument)) {
            m_removed = true;
            m_resumeToken.clear();
        }
        handleCommonMessage(m_state, message.command, message.argument);
    }
}

void ClientMode::disconnectRow(const std::string& argument) {
    const int row = parseDecimal(argument);
    const int gm = m_state.gmIndex();
    if (row == gm)
        m_state.setGmIndex(0);
    else if (row >= 0 && row < gm)
        m_state.setGmIndex(gm - 1); // the server lowers it the same way
    m_state.userList().remove(row);
}

// A server that keeps seats sends a whisper to a participant away to its seat, and refuses one to
// a name it keeps for nobody: a line to a name that left within that time is a whisper, which
// this station's log shows as one, like the server's.
void ClientMode::followDepartures(const std::vector<std::string>& before) {
    if (!serverOffers(tablelinkFeature::Resume))
        return;
    const auto now = m_timer.now();
    const std::vector<std::string>& rows = m_state.userList().rows();
    const auto present = [&](const std::string& name) {
        return std::find(rows.begin(), rows.end(), name) != rows.end();
    };
    std::erase_if(m_departed, [&](const Departed& departed) {
        return now - departed.leftAt >= kSeatKeptFor || present(departed.name);
    });
    for (const std::string& name : before) {
        const bool known =
            std::any_of(m_departed.begin(), m_departed.end(),
                        [&](const Departed& departed) { return departed.name == name; });
        if (!present(name) && !known)
            m_departed.push_back({name, now});
    }
    std::vector<std::string> away;
    for (const Departed& departed : m_departed)
        away.push_back(departed.name);
    m_state.setNamesAway(std::move(away));
}

void ClientMode::onDisconnected() {
    // The end of the stream ends what the server sent last; a leftover is dropped.
    m_timer.cancel(std::exchange(m_idleFlush, 0));
    const FramedReads last = m_framer.finish();
    handleMessages(last.messages);
    resetReader();
    m_serverFeatures.reset();
    m_challenge.reset();
    m_timer.cancel(std::exchange(m_leaveDue, 0));
    m_state.leaveMode();
}

void ClientMode::resetReader() {
    m_timer.cancel(std::exchange(m_idleFlush, 0));
    m_framer = MessageFramer(MessageFramer::Commands::Any, m_socket.wireCharset());
    m_codePage = CodePageWatch(m_socket.wireCharset());
}

void ClientMode::onConnectFailed(const OpeningTrouble& trouble) {
    m_alerts.beep();
    m_alerts.showConnectFailure(trouble);
}

void ClientMode::onConnectRefused(const std::string& why) {
    m_alerts.beep();
    m_alerts.showConnectRefusal(why);
}

void ClientMode::sendChatLine(const OutgoingLine& line) {
    m_socket.write(line.message);
}

void ClientMode::announceOwnName() {
    sendToServer(m_socket, command::ReNameUser, m_state.ownUserName());
}

void ClientMode::leave() {
    m_socket.close();
}

} // namespace tablelink
