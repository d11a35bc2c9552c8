// The serving station's side of a table's passwords (docs/tablelink-exchanges.md, "Passwords"):
// a seat proves it knows a password by an HMAC of a nonce of its own, never by sending it.

#include "core/base/password_texts.h"
#include "core/server/server_mode.h"
#include "core/state/station_state.h"
#include "core/wire/closed_message.h"
#include "core/wire/peer_address.h"

#include <utility>

namespace tablelink {

namespace {

// Enough for one join and a rename or two, or a few lines typed while a join waits for the
// station's hello: a station that sends more before its proof is no station we know.
constexpr std::size_t kMaxHeldBack = 8;

std::string secondsText(std::chrono::milliseconds wait) {
    // Rounded up: a station that waits as told finds the window past.
    return std::to_string((wait.count() + 999) / 1000);
}

} // namespace

// An unmodified station shows the line and is closed once the wait is over; a tablelink one
// takes it as its cue for hello and is challenged.
void ServerMode::guardSeat(Seat& seat) {
    const SeatId id = seat.connection.seat();
    seat.admitted = false;
    seat.output.send(encodeClosedMessage(command::Message, kProtectedTableLine));
    // A failed write may have run its departure already.
    if (Seat* guarded = findSeat(id))
        guarded->proofDue =
            m_timer.callAfter(m_limits.proofTimeout, [this, id] { proofTimedOut(id); });
}

void ServerMode::proofTimedOut(SeatId id) {
    Seat* seat = findSeat(id);
    if (seat == nullptr)
        return;
    seat->proofDue = 0;
    if (seat->admitted || !seat->connection.isOpen())
        return;
    seat->leaving = true;
    closeOnceSent(id);
}

// Before its proof a seat is nobody at the table, so a line from it would be nobody's; a seat
// whose join waits for its hello has asked to be somebody, and its lines follow its join.
void ServerMode::holdBack(Seat& seat, const FramedMessage& message) {
    const bool joins =
        message.command == command::AddUser || message.command == command::ReNameUser;
    const bool says = seat.admitted && message.command == command::Message;
    if ((joins || says) && seat.heldBack.size() < kMaxHeldBack)
        seat.heldBack.push_back(message);
}

// A fresh nonce for each challenge: an answer seen once, on this connection or any other, proves
// nothing again.
void ServerMode::challengeIfWanted(Seat& seat) {
    const bool table = !seat.admitted;
    const bool gm = !m_passwords.gameMaster.empty() && !seat.gmProven;
    if (m_hmac == nullptr || (!table && !gm))
        return;
    seat.nonce = newProofNonce();
    std::vector<std::string> fields{seat.nonce};
    if (table)
        fields.emplace_back(proofPurpose(PasswordKind::Table));
    if (gm)
        fields.emplace_back(proofPurpose(PasswordKind::GameMaster));
    sendTablelink(seat, tablelinkVerb::Challenge, fields);
}

// One answer per challenge. A wrong table's password closes the seat; a wrong game master's
// leaves it a player, challenged again for a later try. Only wrong tries count against the
// address, and past the limit nothing is checked.
void ServerMode::takeProof(Seat& seat, const TablelinkMessage& proof) {
    if (seat.nonce.empty() || m_hmac == nullptr)
        return;
    const std::string nonce = std::exchange(seat.nonce, {});
    const SeatId id = seat.connection.seat();
    const bool triesTable = !seat.admitted;
    const bool triesGm =
        !m_passwords.gameMaster.empty() && !seat.gmProven && !proof.field(1).empty();
    if (triesTable || triesGm) {
        const std::string address = addressKey(seat.connection.peerAddress());
        if (const auto wait = m_proofTries.waitFor(address, m_timer.now())) {
            const PasswordKind kind = triesTable ? PasswordKind::Table : PasswordKind::GameMaster;
            sendTablelink(seat, tablelinkVerb::AnswerWait,
                          {std::string(proofPurpose(kind)), secondsText(*wait)});
            if (findSeat(id) == nullptr)
                return;
            if (triesTable) {
                seat.leaving = true;
                closeOnceSent(id);
            } else {
                challengeIfWanted(seat);
            }
            return;
        }
    }
    if (triesTable && !tableProofHolds(seat, proof, nonce))
        return;
    if (triesGm)
        gmProofHolds(seat, proof, nonce);
    if (findSeat(id) == nullptr || !seat.connection.isOpen())
        return;
    if (triesTable)
        admit(seat);
    if (findSeat(id) == nullptr || !seat.connection.isOpen())
        return;
    giveProvenGameMaster(seat);
    if (findSeat(id) != nullptr && seat.connection.isOpen())
        challengeIfWanted(seat);
}

bool ServerMode::tableProofHolds(Seat& seat, const TablelinkMessage& proof,
                                 const std::string& nonce) {
    // A password taken away while the seat waited lets it in as the table now is.
    if (m_passwords.table.empty() ||
        sameProof(proof.field(0),
                  passwordProof(*m_hmac, m_passwords.table, PasswordKind::Table, nonce)))
        return true;
    const SeatId id = seat.connection.seat();
    const std::string address = seat.connection.peerAddress();
    m_proofTries.wrong(addressKey(address), m_timer.now());
    m_state.appendNotice(wrongPasswordFromNotice(address));
    sendTablelink(seat, tablelinkVerb::AnswerRefused,
                  {std::string(proofPurpose(PasswordKind::Table))});
    if (findSeat(id) != nullptr) {
        seat.leaving = true;
        closeOnceSent(id);
    }
    return false;
}

void ServerMode::gmProofHolds(Seat& seat, const TablelinkMessage& proof, const std::string& nonce) {
    if (sameProof(proof.field(1), passwordProof(*m_hmac, m_passwords.gameMaster,
                                                PasswordKind::GameMaster, nonce))) {
        seat.gmProven = true;
        sendTablelink(seat, tablelinkVerb::GmAccepted, {});
        return;
    }
    const std::string address = seat.connection.peerAddress();
    m_proofTries.wrong(addressKey(address), m_timer.now());
    m_state.appendNotice(wrongGmPasswordFromNotice(address));
    sendTablelink(seat, tablelinkVerb::AnswerRefused,
                  {std::string(proofPurpose(PasswordKind::GameMaster))});
}

// What it sent to join is taken now, in its order, as if it had just come.
void ServerMode::admit(Seat& seat) {
    seat.admitted = true;
    m_timer.cancel(std::exchange(seat.proofDue, 0));
    const std::vector<FramedMessage> held = std::exchange(seat.heldBack, {});
    handleMessages(seat, held);
}

// The server sets the table's game master to the row as its own pick does, so that every
// station, unmodified ones included, sees it; a service's own row gives way.
void ServerMode::giveProvenGameMaster(Seat& seat) {
    if (!seat.gmProven)
        return;
    const int row = rowOf(seat.connection.seat());
    if (row > 0 && row != m_state.gmIndex())
        pickGameMaster(row);
}

} // namespace tablelink
