// The serving station's side of a station coming back to its seat after a drop
// (docs/tablelink-exchanges.md, "Resume after a drop"), and of what a tablelink station reads of
// the table when it joins.

#include "core/server/server_mode.h"
#include "core/state/participant_names.h"
#include "core/state/station_state.h"
#include "core/wire/closed_message.h"

#include <utility>

namespace tablelink {

namespace {

// How long a station that asks for a name kept for its address has to say hello before it joins
// as a newcomer: a round trip, on any link. An unmodified station never says it, and joins after
// this wait as it would have at once.
constexpr std::chrono::seconds kTokenWait{2};

} // namespace

// Only a station at the address the seat left from can take it back; a name kept for another
// address is simply taken, and the newcomer joins under another at once.
bool ServerMode::mayBeComingBack(const Seat& seat, const std::string& name) {
    const std::string plain = tableName(name, m_state.userList().rows(), wireReading());
    return m_away.keptFor(plain, seat.connection.peerAddress(), m_timer.now());
}

// The station is sent the list as every station is, which any station shows as it always did: a
// tablelink station reads the closed form in it and says hello, with the token it holds.
void ServerMode::holdJoin(Seat& seat, const std::string& name) {
    const SeatId id = seat.connection.seat();
    seat.heldJoin = name;
    // What it reads from now on, live, it does not miss.
    seat.joinedAt = m_history.next();
    seat.joinDue = m_timer.callAfter(kTokenWait, [this, id] { joinDue(id); });
    sendHeldLines();
    if (seat.connection.isOpen())
        seat.output.send(encodeClosedMessage(command::UserList, m_state.userList().commaText()),
                         Pacing::pausingAfter(Supersedes::UserList));
}

void ServerMode::joinDue(SeatId id) {
    Seat* seat = findSeat(id);
    if (seat == nullptr)
        return;
    seat->joinDue = 0;
    if (seat->heldJoin)
        runReported(m_alerts, [&] { releaseJoin(*seat); });
    sendHeldLines();
}

// What it sent while it waited is taken in its order, as if it had just come.
void ServerMode::releaseJoin(Seat& seat) {
    const SeatId id = seat.connection.seat();
    m_timer.cancel(std::exchange(seat.joinDue, 0));
    const std::string name = *std::exchange(seat.heldJoin, std::nullopt);
    join(seat, name, seat.joinedAt);
    if (findSeat(id) == nullptr || !seat.connection.isOpen())
        return;
    const std::vector<FramedMessage> held = std::exchange(seat.heldBack, {});
    handleMessages(seat, held);
}

// Good once, from the address it was given to, within its time; none presented is no refusal.
ServerMode::Return ServerMode::takePresentedToken(Seat& seat) {
    const std::string token = std::exchange(seat.presentedToken, {});
    if (token.empty() || !bothOffer(seat, tablelinkFeature::Resume))
        return {};
    auto away = m_away.take(token, seat.connection.peerAddress(), m_timer.now());
    const bool refused = !away;
    return {std::move(away), refused};
}

// A tablelink station that has said hello and joined hears what was said before it came, or, when
// it comes back, what it missed; then it is given the token for its next drop. A refused station
// stays the newcomer it joined as.
void ServerMode::welcomeTablelinkSeat(Seat& seat, Return back) {
    const SeatId id = seat.connection.seat();
    if (back.refused)
        sendTablelink(seat, tablelinkVerb::ResumeRefused, {});
    if (findSeat(id) == nullptr)
        return;
    if (back.away)
        resumeSeat(seat, *back.away);
    else
        sendHistory(seat);
    if (findSeat(id) != nullptr)
        giveResumeToken(seat);
}

// A station whose hello came after its join (a link slower than the wait for it) bears another
// name while its own was kept: its row takes the kept name now. One whose user chose another
// name while it was away keeps that one. It takes the game master's role back when it held it
// and nobody has been given it since.
void ServerMode::resumeSeat(Seat& seat, const ResumeSeats::Away& away) {
    const SeatId id = seat.connection.seat();
    if (const int row = rowOf(id); row > 0 && m_state.userList().at(row) != away.name &&
                                   tableName(seat.declaredName, {}, wireReading()) == away.name &&
                                   renameRow(row, away.name))
        sendToAll(command::UserList, m_state.userList().commaText(),
                  Pacing::superseding(Supersedes::UserList));
    // A failed write above or below may have run this seat's departure.
    if (const int row = rowOf(id); row > 0 && away.wasGameMaster && m_state.gmIndex() == 0)
        pickGameMaster(row);
    if (findSeat(id) != nullptr)
        sendMissed(seat, away);
}

void ServerMode::sendHistory(Seat& seat) {
    if (!bothOffer(seat, tablelinkFeature::History))
        return;
    for (const TableHistory::Said& said : m_history.publicBefore(seat.joinedAt))
        sendSaid(seat, tablelinkVerb::History, said);
    sendTablelink(seat, tablelinkVerb::HistoryEnd, {});
}

// Every line it may read since it left: said to everyone, to it, or for its eyes, but for what
// it read live on this connection.
void ServerMode::sendMissed(Seat& seat, const ResumeSeats::Away& away) {
    for (const TableHistory::Said& said :
         m_history.missedBy(away.seat, away.missedFrom, seat.connection.seat(), seat.joinedAt))
        sendSaid(seat, tablelinkVerb::Missed, said);
    sendTablelink(seat, tablelinkVerb::MissedEnd, {});
}

void ServerMode::giveResumeToken(Seat& seat) {
    if (!bothOffer(seat, tablelinkFeature::Resume) || !seat.resumeToken.empty())
        return;
    seat.resumeToken = newResumeToken();
    sendTablelink(seat, tablelinkVerb::Token, {seat.resumeToken});
}

} // namespace tablelink
