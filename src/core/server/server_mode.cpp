#include "core/server/server_mode.h"

#include "core/base/notice_texts.h"
#include "core/base/speaker_split.h"
#include "core/dice/dice_bot_text.h"
#include "core/dice/game_systems.h"
#include "core/server/character_line.h"
#include "core/server/chat_text_guard.h"
#include "core/server/server_notices.h"
#include "core/state/name_change_notice.h"
#include "core/state/participant_names.h"
#include "core/state/station_state.h"
#include "core/state/whisper_address.h"
#include "core/wire/closed_message.h"
#include "core/wire/comma_text.h"
#include "core/wire/peer_address.h"
#include "core/wire/tablelink_message.h"

#include <algorithm>
#include <utility>

namespace tablelink {

namespace {

// Typed by the game master at any station, in place of a chat line.
constexpr std::string_view kTabsSetting = "/tabs ";
constexpr std::string_view kWhispersReachGmOn = "/whispers-to-gm on";
constexpr std::string_view kWhispersReachGmOff = "/whispers-to-gm off";

std::string systemLine(const GameSystem* system) {
    return std::string(kDiceBotPrefix) + gameSystemAnnouncement(system);
}

// A line of the dice's with the prefixes of the line it answers after "DiceBot : ".
std::string withDicePrefix(const std::string& diceLine, std::string_view prefix) {
    if (prefix.empty() || !diceLine.starts_with(kDiceBotPrefix))
        return diceLine;
    std::string text = diceLine;
    text.insert(kDiceBotPrefix.size(), prefix);
    return text;
}

// Where a line for `audience` goes inside a whisper to `whisperSeats`: what everyone would see
// to the whisper alone, what a few see to them and the whisper; none for what the others would
// see instead.
std::optional<DiceAudience> withinWhisper(const DiceAudience& audience,
                                          const std::vector<SeatId>& whisperSeats) {
    if (audience.isEveryone())
        return DiceAudience::only(whisperSeats);
    if (!audience.isListedOnly())
        return std::nullopt;
    std::vector<SeatId> seats = audience.seats();
    seats.insert(seats.end(), whisperSeats.begin(), whisperSeats.end());
    return DiceAudience::only(std::move(seats));
}

// `audience` with `also` wherever it names `seat`: among the few it lists, or among those it
// leaves out.
DiceAudience mirrored(const DiceAudience& audience, SeatId seat, SeatId also) {
    std::vector<SeatId> seats = audience.seats();
    if (std::find(seats.begin(), seats.end(), seat) == seats.end())
        return audience;
    seats.push_back(also);
    return audience.isListedOnly() ? DiceAudience::only(std::move(seats))
                                   : DiceAudience::allBut(std::move(seats));
}

// Every station must be able to read the participant list as one message.
bool listFits(const std::vector<std::string>& rows) {
    return encodeClosedMessage(command::UserList, encodeCommaText(rows)).size() <=
           MessageFramer::MaxMessageBytes;
}

} // namespace

ServerMode::Seat::Seat(Connection& connection, Timer& timer, const ServerLimits& limits)
    : connection(connection), channel(connection), output(channel, timer, kSendPause),
      framer(MessageFramer::Commands::Protocol, connection.wireCharset()),
      codePage(connection.wireCharset()), renames(limits.renames), chatLines(limits.chatLines),
      rolls(limits.rolls), chatBytes(limits.chatBytes) {}

ServerMode::ServerMode(StationState& state, ServerSocket& socket, Timer& timer, UserAlerts& alerts)
    : m_state(state), m_socket(socket), m_timer(timer), m_alerts(alerts) {}

ServerMode::~ServerMode() {
    for (auto& [id, seat] : m_seats)
        forgetTimers(seat);
}

void ServerMode::forgetTimers(Seat& seat) {
    m_timer.cancel(std::exchange(seat.idleFlush, 0));
    m_timer.cancel(std::exchange(seat.renameDue, 0));
    m_timer.cancel(std::exchange(seat.closeDue, 0));
    m_timer.cancel(std::exchange(seat.joinDue, 0));
    m_timer.cancel(std::exchange(seat.proofDue, 0));
}

void ServerMode::onListening() {
    m_dice.clear();
    m_state.setMode(StationMode::Server);
    m_rowSeats = {kServerSeat};
    m_state.userList().append(tableName(m_state.ownUserName(), {}, wireReading()));
    m_state.setGmIndex(0);
    m_state.setGmSelector(true, true);
    m_state.setGmRights(true);
    m_admission.emplace(m_limits, m_timer, [this](SeatId id) { joinTimedOut(id); });
    m_tableBytes.emplace(m_limits.tableChatBytes);
    if (const std::string fingerprint = m_socket.certificateFingerprint(); !fingerprint.empty())
        m_state.appendNotice(servingCertificateNotice(fingerprint));
    if (m_dice.system())
        m_state.appendChatLine(systemLine(m_dice.system()));
}

void ServerMode::setGameSystem(const GameSystem* system) {
    if (system == m_dice.system())
        return;
    m_dice.setSystem(system);
    if (m_admission)
        sendDiceLine({systemLine(system), DiceAudience::everyone()});
}

// The refusal goes to the newcomer alone, before anything else reaches it.
void ServerMode::onClientAccepted(Connection& connection) {
    if (!m_admission || !connection.isOpen())
        return;
    Seat& seat = seatOf(connection);
    if (m_banned.contains(addressKey(connection.peerAddress()))) {
        closeWithServerNotice(seat, kBannedText);
        return;
    }
    const Refusal refusal = m_admission->admit(seat.connection.seat(), connection.peerAddress());
    if (refusal != Refusal::None)
        closeWithServerNotice(seat, refusalText(refusal));
    else if (!m_passwords.table.empty())
        guardSeat(seat);
}

void ServerMode::joinTimedOut(SeatId id) {
    Seat* seat = findSeat(id);
    if (seat == nullptr || !seat->connection.isOpen() || rowOf(id) > 0)
        return;
    // An unproven seat is told nothing but the one line it had.
    if (!seat->admitted) {
        seat->leaving = true;
        closeOnceSent(id);
        return;
    }
    closeWithServerNotice(*seat, joinTimeoutText(m_limits.joinTimeout));
}

ServerMode::Seat& ServerMode::seatOf(Connection& connection) {
    return m_seats.try_emplace(connection.seat(), connection, m_timer, m_limits).first->second;
}

ServerMode::Seat* ServerMode::findSeat(SeatId id) {
    const auto it = m_seats.find(id);
    return it == m_seats.end() ? nullptr : &it->second;
}

const ServerMode::Seat* ServerMode::findSeat(SeatId id) const {
    const auto it = m_seats.find(id);
    return it == m_seats.end() ? nullptr : &it->second;
}

bool ServerMode::isTablelinkSeat(SeatId id) const {
    const Seat* seat = findSeat(id);
    return seat != nullptr && seat->tablelinkFeatures.has_value();
}

bool ServerMode::seatOffers(SeatId id, std::string_view feature) const {
    const Seat* seat = findSeat(id);
    return seat != nullptr && seat->tablelinkFeatures &&
           std::find(seat->tablelinkFeatures->begin(), seat->tablelinkFeatures->end(), feature) !=
               seat->tablelinkFeatures->end();
}

// A send may fail and run a departure inside it, which takes that seat out of the map: after a
// send that took a seat out the next seat is looked up again; otherwise the walk goes on. A seat
// that has not proved the table's password is not one of the table.
template <typename F> void ServerMode::forEachOpenSeat(F&& send) {
    for (auto it = m_seats.begin(); it != m_seats.end();) {
        const SeatId id = it->first;
        const std::uint64_t erased = m_seatsErased;
        if (it->second.connection.isOpen() && it->second.admitted)
            send(it->second);
        it = erased == m_seatsErased ? std::next(it) : m_seats.upper_bound(id);
    }
}

void ServerMode::onClientRead(Connection& connection, std::string_view bytes) {
    // A connection whose departure has been handled is not taken up again.
    if (!connection.isOpen())
        return;
    Seat& seat = seatOf(connection);
    if (seat.leaving)
        return;
    const FramedReads reads = seat.framer.take(bytes);
    armIdleFlush(seat);
    handleMessages(seat, reads.messages);
}

void ServerMode::armIdleFlush(Seat& seat) {
    m_timer.cancel(std::exchange(seat.idleFlush, 0));
    if (const auto delay = seat.framer.idleDelay())
        seat.idleFlush =
            m_timer.callAfter(*delay, [this, id = seat.connection.seat()] { idleFlush(id); });
}

// The sender has finished its write: what it completes is handled like a read of its own.
void ServerMode::idleFlush(SeatId id) {
    Seat* seat = findSeat(id);
    if (seat == nullptr)
        return;
    seat->idleFlush = 0;
    const FramedReads reads = seat->framer.flushIdle();
    armIdleFlush(*seat);
    handleMessages(*seat, reads.messages);
    sendHeldLines();
}

void ServerMode::handleMessages(Seat& seat, const std::vector<FramedMessage>& messages) {
    const SeatId id = seat.connection.seat();
    for (const FramedMessage& message : messages) {
        // A failed write may have ended this connection meanwhile; its departure is handled,
        // so what it sent after that must not register it again.
        if (findSeat(id) == nullptr || !seat.connection.isOpen())
            break;
        runReported(m_alerts, [&] { handleMessage(seat, message); });
        // After the message, so that a newcomer's own row is there to be named.
        if (findSeat(id) != nullptr && seat.codePage.firstMismatch(message.argument, m_socket))
            tellCodePageMismatch(seat);
    }
}

// Only this station hears of it: the participant's station would misread any text of ours.
void ServerMode::tellCodePageMismatch(const Seat& seat) {
    const int row = rowOf(seat.connection.seat());
    const std::string name = row > 0 ? m_state.userList().at(row) : std::string();
    const WireCharset chosen = seat.codePage.chosen();
    m_state.appendNotice(
        participantCodePageNotice(name, codePageName(chosen), codePageName(otherCodePage(chosen))));
}

void ServerMode::onReadsHandled() {
    sendHeldLines();
}

void ServerMode::sendHeldLines() {
    if (m_heldLines.empty())
        return;
    const std::string bytes = std::exchange(m_heldLines, {});
    sendEncodedToAll(bytes);
}

// Everything the server sends goes out in the order it was decided: lines held back first.
void ServerMode::sendToAll(std::string_view command, std::string_view argument, Pacing pacing) {
    sendHeldLines();
    sendEncodedToAll(encodeClosedMessage(command, argument), pacing);
}

// Every open connection in order of acceptance, the sender of a relayed message included.
void ServerMode::sendEncodedToAll(std::string_view bytes, Pacing pacing) {
    forEachOpenSeat([&](Seat& seat) { seat.output.send(bytes, pacing); });
}

// To `seat` alone, after what was decided before it.
void ServerMode::sendServerNotice(Seat& seat, std::string_view text) {
    sendHeldLines();
    if (seat.connection.isOpen())
        seat.output.send(encodeClosedMessage(command::Message, serverNoticeLine(text)));
}

void ServerMode::closeWithServerNotice(Seat& seat, std::string_view text) {
    const SeatId id = seat.connection.seat();
    sendServerNotice(seat, text);
    // A failed write may have run its departure already.
    if (findSeat(id) == nullptr || !seat.connection.isOpen())
        return;
    seat.leaving = true;
    closeOnceSent(id);
}

// A close takes only what the connection has been given: what waits behind a pause (a removed
// participant's notice after the list of a join) goes out first.
void ServerMode::closeOnceSent(SeatId id) {
    Seat* seat = findSeat(id);
    if (seat == nullptr || !seat->connection.isOpen())
        return;
    seat->closeDue = 0;
    if (seat->output.isPausing()) {
        seat->closeDue = m_timer.callAfter(kSendPause, [this, id] { closeOnceSent(id); });
        return;
    }
    seat->connection.close();
}

// A request over its rate is dropped; the offender hears of it at most once a second.
bool ServerMode::allowed(Seat& seat, RateDecision decision, std::string_view tooFast) {
    switch (decision) {
    case RateDecision::Allow:
        return true;
    case RateDecision::DropAndNotify: {
        Connection& connection = seat.connection;
        sendServerNotice(seat, tooFast);
        connection.holdReading(RateLimiter::NoticeInterval / 10);
        return false;
    }
    case RateDecision::DropSilently:
        seat.connection.holdReading(RateLimiter::NoticeInterval / 10);
        return false;
    }
    return false;
}

// Only what stations send to a server counts; the server's own commands, and anything else,
// would only let a connection speak with the server's voice.
void ServerMode::handleMessage(Seat& seat, const FramedMessage& message) {
    if ((!seat.admitted || seat.heldJoin) && message.command != command::Tablelink)
        holdBack(seat, message);
    else if (message.command == command::AddUser)
        addUser(seat, message.argument);
    else if (message.command == command::ReNameUser)
        renameUser(seat, message.argument);
    else if (message.command == command::Message)
        acceptChatLine(seat, message.argument);
    else if (message.command == command::Tablelink)
        handleTablelink(seat, message.argument);
}

// Between tablelink stations only; a verb this server does not know is ignored.
void ServerMode::handleTablelink(Seat& seat, const std::string& argument) {
    const auto message = decodeTablelinkMessage(argument);
    if (!message)
        return;
    if (message->verb == tablelinkVerb::Hello && !seat.tablelinkFeatures)
        answerHello(seat, helloFeatures(*message));
    else if (message->verb == tablelinkVerb::Resume && !seat.tablelinkFeatures &&
             seat.presentedToken.empty())
        seat.presentedToken = message->field(0);
    else if (message->verb == tablelinkVerb::Answer && seat.tablelinkFeatures)
        takeProof(seat, *message);
}

// Commitments need SHA-256.
std::vector<std::string> ServerMode::offeredFeatures() const {
    std::vector<std::string> features{std::string(tablelinkFeature::History),
                                      std::string(tablelinkFeature::Resume)};
    if (m_sha256)
        features.emplace_back(tablelinkFeature::Commitment);
    if (!m_passwords.gameMaster.empty())
        features.emplace_back(tablelinkFeature::GmPassword);
    return features;
}

bool ServerMode::bothOffer(const Seat& seat, std::string_view feature) const {
    const auto ours = offeredFeatures();
    return seatOffers(seat.connection.seat(), feature) &&
           std::find(ours.begin(), ours.end(), feature) != ours.end();
}

void ServerMode::sendTablelink(Seat& seat, std::string_view verb,
                               const std::vector<std::string>& fields) {
    if (seat.connection.isOpen())
        seat.output.send(encodeTablelinkMessage(verb, fields));
}

// The answer names what this server offers, then a challenge when a password is to be proved;
// what both offer follows once the station has joined too.
void ServerMode::answerHello(Seat& seat, std::vector<std::string> features) {
    seat.tablelinkFeatures = std::move(features);
    sendHeldLines();
    sendTablelink(seat, tablelinkVerb::Hello, helloFields(offeredFeatures()));
    challengeIfWanted(seat);
    if (seat.heldJoin)
        releaseJoin(seat);
    else if (rowOf(seat.connection.seat()) > 0)
        welcomeTablelinkSeat(seat, takePresentedToken(seat));
}

// A secret roll's commitment and proof come before its line, as they did when it was said.
void ServerMode::sendSaid(Seat& seat, std::string_view verb, const TableHistory::Said& said) {
    if (!said.note.empty() && bothOffer(seat, tablelinkFeature::Commitment) &&
        seat.connection.isOpen())
        seat.output.send(said.note);
    sendTablelink(seat, verb, {said.text});
}

// Every line the server sends, with who received it.
void ServerMode::remember(const SharedText& text, const DiceAudience& audience,
                          const std::optional<RollNote>& note) {
    if (m_admission)
        m_history.add(text, audience, note ? encodeRollNote(*note) : std::string());
}

std::optional<SeatId> ServerMode::gameMasterAway() {
    if (m_state.gmIndex() != 0)
        return std::nullopt;
    return m_away.gameMasterAway(m_timer.now());
}

SeatId ServerMode::seatOfRouteRow(int row) const {
    const auto index = static_cast<std::size_t>(row);
    if (index < m_rowSeats.size())
        return m_rowSeats[index];
    return m_away.seats().at(index - m_rowSeats.size()).seat;
}

// What a row may not be named: the others' names, and those kept for the seats away.
std::vector<std::string> ServerMode::takenNames(int row) {
    std::vector<std::string> names = otherNames(row);
    for (std::string& kept : m_away.keptNames(m_timer.now()))
        names.push_back(std::move(kept));
    return names;
}

// A station that may be one coming back to its seat waits for its hello before it has a row, so
// that nobody ever sees it under another name.
void ServerMode::addUser(Seat& seat, const std::string& name) {
    // One row per connection: a second row would outlive the connection's departure.
    if (rowOf(seat.connection.seat()) > 0)
        return;
    if (!seat.tablelinkFeatures && mayBeComingBack(seat, name))
        holdJoin(seat, name);
    else
        join(seat, name, m_history.next());
}

// A tablelink station's token is taken first, which frees the name kept for it: the one that
// comes back joins under it. Nobody else takes a kept name, a station whose token is refused
// included.
void ServerMode::join(Seat& seat, const std::string& name, TableHistory::Number joinedAt) {
    const SeatId id = seat.connection.seat();
    Return back = seat.tablelinkFeatures ? takePresentedToken(seat) : Return{};
    std::vector<std::string> rows = m_state.userList().rows();
    std::vector<std::string> taken = rows;
    for (std::string& kept : m_away.keptNames(m_timer.now()))
        taken.push_back(std::move(kept));
    rows.push_back(tableName(name, taken, wireReading()));
    Refusal refusal = Refusal::None;
    const bool fits = listFits(rows);
    if (fits && m_admission)
        refusal = m_admission->join(id);
    if (!fits || refusal != Refusal::None) {
        // Its seat stays kept for a later try.
        if (back.away)
            m_away.left(std::move(*back.away));
        if (!fits)
            sendServerNotice(seat, serverNotice::TableFull);
        else
            closeWithServerNotice(seat, refusalText(refusal));
        return;
    }
    seat.declaredName = name;
    m_rowSeats.push_back(id);
    m_state.addParticipant(std::move(rows.back()));
    sendToAll(command::UserList, m_state.userList().commaText(),
              Pacing::pausingAfter(Supersedes::UserList));
    sendToAll(command::GMUser, std::to_string(m_state.gmIndex()),
              Pacing::superseding(Supersedes::GmIndex));
    // A failed write above or below may have run this seat's departure.
    if (findSeat(id) != nullptr)
        announceSettingsTo(seat);
    if (findSeat(id) == nullptr)
        return;
    if (!back.away)
        tellNameChange(seat, name);
    if (findSeat(id) == nullptr)
        return;
    seat.joinedAt = joinedAt;
    if (seat.tablelinkFeatures)
        welcomeTablelinkSeat(seat, std::move(back));
    if (findSeat(id) != nullptr)
        giveProvenGameMaster(seat);
}

// The participant hears why their row bears another name than they declared.
void ServerMode::tellNameChange(Seat& seat, std::string_view declared) {
    const int row = rowOf(seat.connection.seat());
    if (row < 0)
        return;
    if (const auto why = nameChangeNotice(declared, m_state.userList().at(row)))
        sendServerNotice(seat, *why);
}

// What everyone heard of the table's settings, for a newcomer alone. Every station starts from the
// default settings, so only a table that changed them has anything to tell: a table that keeps
// them sends its newcomers what it always sent.
void ServerMode::announceSettingsTo(Seat& seat) {
    if (!seat.connection.isOpen())
        return;
    const auto send = [&](std::string_view text) {
        seat.output.send(
            encodeClosedMessage(command::Message, std::string(kDiceBotPrefix) + std::string(text)));
    };
    if (m_state.tabs() != TableTabs())
        send(m_state.tabs().announcement());
    if (m_state.whispersReachGm())
        send(kWhispersReachGmText);
    // After the list, so that every station shows which game the table plays.
    if (m_dice.system())
        send(gameSystemAnnouncement(m_dice.system()));
}

// The declared name counts at once, even when the list keeps the old one a while or for good:
// it is how the participant's station begins its lines.
void ServerMode::renameUser(Seat& seat, const std::string& name) {
    const int row = rowOf(seat.connection.seat());
    if (row < 1)
        return;
    seat.declaredName = name;
    if (seat.renameDue != 0 ||
        !allowed(seat, seat.renames.take(m_timer.now()), serverNotice::RenameTooFast)) {
        seat.pendingRename = name;
        if (seat.renameDue == 0)
            renameWhenDue(seat);
        return;
    }
    applyRename(row, name);
}

void ServerMode::renameWhenDue(Seat& seat) {
    const auto share =
        std::chrono::milliseconds(1000 / std::max<std::int64_t>(m_limits.renames.perSecond, 1));
    seat.renameDue =
        m_timer.callAfter(share, [this, id = seat.connection.seat()] { renameDue(id); });
}

void ServerMode::renameDue(SeatId id) {
    Seat* seat = findSeat(id);
    if (seat == nullptr)
        return;
    seat->renameDue = 0;
    if (!seat->pendingRename)
        return;
    if (!seat->renames.wouldAllow(m_timer.now())) {
        renameWhenDue(*seat);
        return;
    }
    seat->renames.take(m_timer.now());
    const std::string name = *std::exchange(seat->pendingRename, std::nullopt);
    if (const int row = rowOf(id); row > 0)
        runReported(m_alerts, [&] { applyRename(row, name); });
    sendHeldLines();
}

void ServerMode::applyRename(int row, const std::string& name) {
    if (!renameRow(row, name))
        return;
    // A copy: a failed write below runs a departure that moves the rows.
    const SeatId id = m_rowSeats.at(static_cast<std::size_t>(row));
    sendToAll(command::UserList, m_state.userList().commaText(),
              Pacing::superseding(Supersedes::UserList));
    if (Seat* seat = findSeat(id))
        tellNameChange(*seat, name);
}

// False when the row keeps its name because the list would grow past the maximum.
bool ServerMode::renameRow(int row, std::string_view declared) {
    std::string name = tableName(declared, takenNames(row), wireReading());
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
void ServerMode::acceptChatLine(Seat& seat, const std::string& line) {
    const SeatId id = seat.connection.seat();
    const int row = rowOf(id);
    const auto now = m_timer.now();
    if (row < 1 || !allowed(seat, seat.chatLines.take(now), serverNotice::ChatTooFast))
        return;
    // Bytes as sent, before the row's name takes the place of the declared one.
    const auto cost = static_cast<std::int64_t>(line.size());
    if (!allowed(seat, seat.chatBytes.take(now, cost), serverNotice::ChatTooLarge) ||
        (m_tableBytes &&
         !allowed(seat, m_tableBytes->take(id, cost, now), serverNotice::TableTooBusy)))
        return;
    auto attributed = attributedLine(line, seat.declaredName, m_state.userList().at(row));
    if (!attributed) {
        auto spoken = characterLine(line, seat.declaredName, row, m_state.userList().rows());
        if (!spoken)
            return;
        if (spoken->refusal)
            sendServerNotice(seat, *spoken->refusal + " (名前で送りました)");
        attributed = std::move(spoken->line);
    }
    std::string bytes = encodeClosedMessage(command::Message, *attributed);
    // What a station could not read whole is not sent; the name or the quoting made it grow.
    if (wireBytesOf(bytes, seat.connection.wireCharset()) > MessageFramer::MaxHeldBytes)
        return;
    if (takeTableSetting(row, *attributed) || takeRemovalRequest(row, *attributed))
        return;
    const ChatRoute route = routeOf(row, *attributed);
    // Read once for the limit and the roll: nothing below changes the line or the rows first.
    const TypedDice typed = typedDice(row, *attributed, route);
    if (m_dice.asksForRoll(typed) &&
        !allowed(seat, seat.rolls.take(now), serverNotice::RollsTooFast))
        return;
    if (route.kind == ChatRoute::Kind::UnknownAddressee) {
        sendServerNotice(seat, unknownAddresseeText(route.addressee));
        return;
    }
    const DiceAnswer answer = rollFor(row, *attributed, route, &typed);
    if (answer.typedLine.isEveryone()) {
        // Kept once for the own log and the history.
        const SharedText said(std::move(*attributed));
        remember(said, DiceAudience::everyone());
        m_heldLines += bytes;
        m_state.appendChatLine(said);
    } else {
        sendDiceLine({*attributed, answer.typedLine});
    }
    for (const DiceTableLine& diceLine : answer.lines)
        sendDiceLine(diceLine);
}

// What the dice read of a line: the words after its speaker and its route's prefixes. A roll
// costs the server far more than a line: a line that reads as one counts as a roll, a reveal
// does not.
TypedDice ServerMode::typedDice(int row, std::string_view line, const ChatRoute& route) const {
    const std::string_view text = textOf(row, line);
    return TypedDice(text.substr(std::min(route.wordsStart, text.size())));
}

// What follows the speaker of a line of `row`: its name, or a character's "CHARACTER (NAME)".
std::string_view ServerMode::textOf(int row, std::string_view line) const {
    const auto speaker = relayedSpeaker(line, row, m_state.userList().rows());
    return speaker ? textAfterSpeaker(line, *speaker) : line.substr(line.size());
}

// Without seats away the rows are the names as they are: no copy of the list for every line.
// The own log places the line as its route goes: to a station away, it is a whisper too.
ChatRoute ServerMode::routeOf(int row, std::string_view line) {
    const std::string_view text = textOf(row, line);
    std::vector<std::string> away = m_away.keptNames(m_timer.now());
    if (away.empty()) {
        m_state.setNamesAway({});
        return routeOfChatLine(text, row, m_state.userList().rows(), m_state.gmIndex(),
                               m_state.tabs(), m_state.whispersReachGm());
    }
    // The rows, then the seats away, whose whispers wait for their return (seatOfRouteRow).
    std::vector<std::string> names = m_state.userList().rows();
    names.insert(names.end(), away.begin(), away.end());
    m_state.setNamesAway(std::move(away));
    return routeOfChatLine(text, row, names, m_state.gmIndex(), m_state.tabs(),
                           m_state.whispersReachGm());
}

// The game master's settings, typed at its station as a chat line: never relayed as one.
bool ServerMode::takeTableSetting(int row, std::string_view line) {
    if (row != m_state.gmIndex())
        return false;
    const std::string_view text = textAfterSpeaker(line, m_state.userList().at(row));
    if (text == kWhispersReachGmOn || text == kWhispersReachGmOff) {
        setWhispersReachGm(text == kWhispersReachGmOn);
        return true;
    }
    if (!text.starts_with(kTabsSetting))
        return false;
    std::string why;
    if (!setTabs(text.substr(kTabsSetting.size()), &why)) {
        if (row == 0)
            m_state.appendNotice(why);
        else if (Seat* seat = findSeat(m_rowSeats.at(static_cast<std::size_t>(row))))
            sendServerNotice(*seat, why);
    }
    return true;
}

// Taken from every row, never relayed: done for the game master, refused to anyone else.
bool ServerMode::takeRemovalRequest(int row, std::string_view line) {
    const auto request = removalRequestOf(textOf(row, line), m_state.userList().rows());
    if (!request)
        return false;
    if (row != m_state.gmIndex())
        tellRow(row, kOnlyGmRemovesText);
    else if (request->row < 0)
        tellRow(row, nobodyNamedText(request->named));
    else if (request->row == 0)
        tellRow(row, kServerRowStaysText);
    else if (request->row == row)
        tellRow(row, kOwnRowStaysText);
    else
        removeRow(row, *request);
    return true;
}

// The one removed reads why before its connection closes; its departure then runs as any other.
void ServerMode::removeRow(int requester, const RemovalRequest& request) {
    Seat* seat = findSeat(m_rowSeats.at(static_cast<std::size_t>(request.row)));
    if (seat == nullptr)
        return;
    Removal removal = request.removal;
    const std::string address = seat->connection.peerAddress();
    if (removal == Removal::Ban && isLoopbackAddress(address)) {
        // Everyone on this computer would be shut out, the server's own user's tests included.
        tellRow(requester, kLoopbackNotBannedText);
        removal = Removal::Kick;
    }
    if (removal == Removal::Ban)
        m_banned.insert(addressKey(address));
    const SeatId id = seat->connection.seat();
    announce(removalAnnouncement(m_state.userList().at(request.row), removal, request.reason));
    if (Seat* removed = findSeat(id); removed != nullptr && removed->connection.isOpen())
        closeWithServerNotice(*removed, removedText(removal, request.reason));
}

// A server notice to a participant's station, a notice for the own row.
void ServerMode::tellRow(int row, std::string_view text) {
    if (row == 0)
        m_state.appendNotice(std::string(text));
    else if (Seat* seat = findSeat(m_rowSeats.at(static_cast<std::size_t>(row))))
        sendServerNotice(*seat, text);
}

bool ServerMode::setTabs(std::string_view typed, std::string* why) {
    auto tabs = TableTabs::fromTyped(typed, why);
    if (!tabs)
        return false;
    m_state.setTabs(std::move(*tabs));
    announce(m_state.tabs().announcement());
    return true;
}

void ServerMode::setWhispersReachGm(bool reach) {
    m_state.setWhispersReachGm(reach);
    announce(std::string(reach ? kWhispersReachGmText : kWhispersPrivateText));
}

// A setting of the table, to everyone as a line of the dice.
void ServerMode::announce(const std::string& text) {
    const SharedText line(std::string(kDiceBotPrefix) + text);
    if (m_state.mode() != StationMode::Server)
        return;
    m_state.appendChatLine(line);
    remember(line, DiceAudience::everyone());
    sendToAll(command::Message, line);
}

// The serving station rolls for every registered row's chat line, its own included, before the
// line goes out: a secret roll's typed line goes only where its result goes. The results follow
// the typed line, each to the seats its audience names.
//
// The dice read the words after the line's tab and whisper prefixes, and their lines carry the
// same prefixes. A whisper, typed line and dice alike, reaches only the whisper's seats, and a
// secret result and its typed line their few as well; the line that tells of it has nobody left
// to tell.
DiceAnswer ServerMode::rollFor(int row, std::string_view line, const ChatRoute& route,
                               const TypedDice* typed) {
    DiceAnswer answer;
    if (const auto name = relayedSpeaker(line, row, m_state.userList().rows())) {
        const int gm = m_state.gmIndex();
        const SeatId gmSeat = gm >= 0 ? m_rowSeats.at(static_cast<std::size_t>(gm)) : kServerSeat;
        const std::string_view text = textAfterSpeaker(line, *name);
        // The serving station's own user reads the help as notices (sendChatLine).
        if (row == 0 && isHelpRequest(text))
            return answer;
        const DiceSpeaker speaker{m_rowSeats.at(static_cast<std::size_t>(row)), *name};
        answer = typed ? m_dice.take(speaker, line, *typed, gmSeat)
                       : m_dice.take(speaker, line,
                                     text.substr(std::min(route.wordsStart, text.size())), gmSeat);
    }
    // Meanwhile the serving station holds the role for the game master that dropped, which reads
    // what the role read among what it missed.
    const std::optional<SeatId> gmAway = gameMasterAway();
    if (gmAway) {
        answer.typedLine = mirrored(answer.typedLine, kServerSeat, *gmAway);
        for (DiceTableLine& diceLine : answer.lines)
            diceLine.audience = mirrored(diceLine.audience, kServerSeat, *gmAway);
    }
    const std::string dicePrefix = dicePrefixOf(route, m_state.tabs());
    for (DiceTableLine& diceLine : answer.lines) {
        diceLine.text = withDicePrefix(diceLine.text, dicePrefix);
        if (diceLine.note && diceLine.note->proof)
            diceLine.note->proof->prefix = dicePrefix;
    }
    if (route.kind != ChatRoute::Kind::Whisper)
        return answer;
    std::vector<SeatId> whisperSeats;
    for (int r : route.rows)
        whisperSeats.push_back(seatOfRouteRow(r));
    if (gmAway && (route.addressee == kGameMasterAddressee || m_state.whispersReachGm()))
        whisperSeats.push_back(*gmAway);
    // A typed line is for everyone or for the few, never for all but them.
    answer.typedLine = *withinWhisper(answer.typedLine, whisperSeats);
    std::vector<DiceTableLine> placed;
    for (DiceTableLine& diceLine : answer.lines) {
        if (auto audience = withinWhisper(diceLine.audience, whisperSeats))
            placed.push_back(
                {std::move(diceLine.text), std::move(*audience), std::move(diceLine.note)});
    }
    answer.lines = std::move(placed);
    return answer;
}

// A line to the seats of its audience, kServerSeat being this station's own log; the tablelink
// stations among them that offered commitments hear of its note first.
void ServerMode::sendDiceLine(const DiceTableLine& line) {
    sendHeldLines();
    if (line.note && line.audience.includes(kServerSeat)) {
        m_state.rollSeals().commit(line.note->number, line.note->commitment);
        if (line.note->proof)
            m_state.rollSeals().prove(line.note->number, *line.note->proof);
    }
    const SharedText said(line.text);
    if (line.audience.includes(kServerSeat) && (!m_unattended || !line.audience.isListedOnly()))
        m_state.appendChatLine(said);
    remember(said, line.audience, line.note);
    const std::string bytes = encodeClosedMessage(command::Message, line.text);
    const std::string note = line.note ? encodeRollNote(*line.note) : std::string();
    forEachOpenSeat([&](Seat& seat) {
        if (!line.audience.includes(seat.connection.seat()))
            return;
        if (!note.empty() && bothOffer(seat, tablelinkFeature::Commitment))
            seat.output.send(note);
        seat.output.send(bytes);
    });
}

// The departing connection is still listed and open here, and its output takes the departure
// too; its seat goes last, so that nothing sent meanwhile makes it a new one.
void ServerMode::onClientGone(Connection& connection) {
    const SeatId id = connection.seat();
    if (m_admission)
        m_admission->left(id);
    struct Forget {
        std::map<SeatId, Seat>& seats;
        std::uint64_t& erased;
        SeatId id;
        ~Forget() {
            seats.erase(id);
            ++erased;
        }
    } forget{m_seats, m_seatsErased, id};
    if (m_tableBytes)
        m_tableBytes->forget(id);
    if (Seat* seat = findSeat(id)) {
        forgetTimers(*seat);
        // The end of the stream ends what it sent last, before its departure goes out.
        const FramedReads reads = seat->framer.finish();
        for (const FramedMessage& message : reads.messages) {
            if (message.command == command::Message)
                runReported(m_alerts, [&] { acceptChatLine(*seat, message.argument); });
        }
    }
    const int row = rowOf(id);
    if (row < 1)
        return;
    if (const Seat* seat = findSeat(id); seat != nullptr && !seat->resumeToken.empty())
        m_away.left({id, m_state.userList().at(row), connection.peerAddress(), seat->resumeToken,
                     m_timer.now(), m_history.next(), row == m_state.gmIndex()});
    m_dice.seatLeft(id);
    const int gm = m_state.gmIndex();
    if (row == gm) {
        m_state.setGmIndex(0);
        m_state.setGmRights(true);
    } else if (row < gm) {
        // Keep naming the same participant once the rows below it move up.
        m_state.setGmIndex(gm - 1);
    }
    m_rowSeats.erase(m_rowSeats.begin() + row);
    m_state.removeParticipant(row);
    // A station that has not been sent the list with this row yet (it waits behind a pause) is
    // sent the current list and index in place of that list and the row's removal.
    sendHeldLines();
    const std::string edit = encodeClosedMessage(command::Disconnect, std::to_string(row));
    const std::string list = encodeClosedMessage(command::UserList, m_state.userList().commaText());
    const std::string index =
        encodeClosedMessage(command::GMUser, std::to_string(m_state.gmIndex()));
    forEachOpenSeat([&](Seat& seat) { seat.output.sendRowEdit(edit, list, index); });
}

void ServerMode::pickGameMaster(int row) {
    sendHeldLines();
    m_away.forgetGameMaster();
    m_state.setGmIndex(row);
    const Pacing rights = Pacing::pausingAfter();
    if (row == 0) {
        m_state.setGmRights(true);
        sendToAll(command::GMMode, "False", rights);
    } else if (row > 0) {
        m_state.setGmRights(false);
        // A copy: a failed write below runs a departure that moves the rows.
        const SeatId chosen = m_rowSeats.at(static_cast<std::size_t>(row));
        forEachOpenSeat([&](Seat& seat) {
            seat.output.send(seat.connection.seat() == chosen ? kGmModeTrueRaw : kGmModeFalseRaw,
                             rights);
        });
    }
    sendToAll(command::GMUser, std::to_string(m_state.gmIndex()),
              Pacing::superseding(Supersedes::GmIndex));
}

// `line` begins with the own name, which row 0 shows as the table made it.
void ServerMode::sendChatLine(const OutgoingLine& outgoing) {
    const std::string& line = outgoing.line;
    std::string shown;
    if (auto own = attributedLine(line, m_state.ownUserName(), m_state.userList().at(0))) {
        shown = std::move(*own);
    } else if (auto spoken =
                   characterLine(line, m_state.ownUserName(), 0, m_state.userList().rows())) {
        if (spoken->refusal)
            m_state.appendNotice(*spoken->refusal + " (名前で送りました)");
        shown = std::move(spoken->line);
    } else {
        shown = safeChatLine(line);
    }
    if (takeTableSetting(0, shown) || takeRemovalRequest(0, shown))
        return;
    const ChatRoute route = routeOf(0, shown);
    if (route.kind == ChatRoute::Kind::UnknownAddressee) {
        m_state.appendNotice(unknownAddresseeText(route.addressee));
        return;
    }
    const DiceAnswer answer = rollFor(0, shown, route);
    if (answer.typedLine.isEveryone()) {
        const SharedText said(shown);
        m_state.appendChatLine(said);
        remember(said, DiceAudience::everyone());
        sendOwnLine(shown, outgoing);
    } else {
        sendDiceLine({shown, answer.typedLine});
    }
    for (const DiceTableLine& diceLine : answer.lines)
        sendDiceLine(diceLine);
    if (isHelpRequest(textOf(0, shown))) {
        for (std::string& help : m_dice.helpLines())
            m_state.appendNotice(std::move(help));
    }
}

// The message the station made is sent as it is while the table shows the line unchanged.
void ServerMode::sendOwnLine(const std::string& shown, const OutgoingLine& outgoing) {
    if (shown != outgoing.line) {
        sendToAll(command::Message, shown);
        return;
    }
    sendHeldLines();
    sendEncodedToAll(outgoing.message);
}

void ServerMode::announceOwnName() {
    if (!renameRow(0, m_state.ownUserName()))
        return;
    sendToAll(command::UserList, m_state.userList().commaText(),
              Pacing::superseding(Supersedes::UserList));
    if (const auto why = nameChangeNotice(m_state.ownUserName(), m_state.userList().at(0)))
        m_state.appendNotice(*why);
}

// Every client hears that the table ended, so that none takes it for a lost connection. The line
// goes out at once: what still waits behind a pause ends with the table, as it always did.
void ServerMode::leave() {
    sendHeldLines();
    const std::string ended = encodeClosedMessage(command::Message, kTableEndedLine);
    forEachOpenSeat([&](Seat& seat) {
        if (rowOf(seat.connection.seat()) > 0)
            seat.connection.write(ended);
    });
    m_socket.close();
    for (auto& [id, seat] : m_seats)
        forgetTimers(seat);
    m_seats.clear();
    ++m_seatsErased;
    m_tableBytes.reset();
    m_rowSeats.clear();
    m_dice.clear();
    m_admission.reset();
    // The tokens expire with the table, and what it said is forgotten.
    m_away.clear();
    m_history.clear();
    m_banned.clear();
    m_proofTries.clear();
    m_state.leaveMode();
}

int ServerMode::rowOf(SeatId id) const {
    const auto it = std::find(m_rowSeats.begin(), m_rowSeats.end(), id);
    return it == m_rowSeats.end() ? -1 : static_cast<int>(it - m_rowSeats.begin());
}

WireReading ServerMode::wireReading() const {
    return [&socket = m_socket](std::string_view text) { return socket.wireReading(text); };
}

std::vector<std::string> ServerMode::otherNames(int row) const {
    std::vector<std::string> names = m_state.userList().rows();
    names.erase(names.begin() + row);
    return names;
}

} // namespace tablelink
