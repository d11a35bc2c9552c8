#pragma once
// The server's handlers: it registers joining clients under names that identify them, relays
// every participant's chat line to every connection under its row's name, announces the
// participant list and the game master, and handles departures. Of what connections send it
// takes only AddUser, ReNameUser and Message, and Tablelink from tablelink stations
// (docs/tablelink-exchanges.md); anything else is ignored.
//
// Each connection's output is paced on its own: after a message that must be followed by a pause
// (the list of a join, the game master rights), only that connection's further output waits,
// while the server goes on reading, relaying and accepting. The limits of ServerLimits apply to
// each connection, and the offender hears of each one before it is applied.
//
// Each connection is a seat (core/base/seat_id.h) from its accept to its departure; a seat that
// joined has a row. Everything the server knows of a connection is in its Seat.

#include "core/base/table_passwords.h"
#include "core/base/timer.h"
#include "core/base/user_alerts.h"
#include "core/dice/dice_table.h"
#include "core/dice/system_dice_source.h"
#include "core/server/admission_policy.h"
#include "core/server/chat_route.h"
#include "core/server/proof_tries.h"
#include "core/server/rate_limiter.h"
#include "core/server/removal_request.h"
#include "core/server/resume_seats.h"
#include "core/server/server_limits.h"
#include "core/server/table_byte_share.h"
#include "core/server/table_history.h"
#include "core/state/mode_handler.h"
#include "core/state/participant_names.h"
#include "core/wire/code_page_check.h"
#include "core/wire/connection_channel.h"
#include "core/wire/message.h"
#include "core/wire/message_framer.h"
#include "core/wire/paced_output.h"
#include "core/wire/password_proof.h"
#include "core/wire/sockets.h"
#include "core/wire/tablelink_message.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tablelink {

class StationState;

class ServerMode final : public ModeHandler {
public:
    ServerMode(StationState& state, ServerSocket& socket, Timer& timer, UserAlerts& alerts);
    ~ServerMode() override;
    ServerMode(const ServerMode&) = delete;
    ServerMode& operator=(const ServerMode&) = delete;

    // For the next time the station serves.
    void setLimits(const ServerLimits& limits) { m_limits = limits; }
    // Nobody reads this station's own log (a service): what only a few may read, a secret
    // result for the game master's row above all, is not kept in it.
    void setUnattended(bool unattended) { m_unattended = unattended; }
    // What newcomers must prove (docs/tablelink-exchanges.md, "Passwords"), for the seats
    // accepted from now on; the proofs are computed with `hmac`.
    void setPasswords(TablePasswords passwords) { m_passwords = std::move(passwords); }
    void setProofHmac(const ProofHmac& hmac) { m_hmac = &hmac; }

    void onListening();
    void onClientAccepted(Connection& connection);
    void onClientRead(Connection& connection, std::string_view bytes);
    void onClientGone(Connection& connection);
    void onReadsHandled();

    // The seat has said hello (core/wire/tablelink_message.h): it is a tablelink station, and only
    // such a seat is ever sent a Tablelink message.
    bool isTablelinkSeat(SeatId id) const;
    // What the seat's hello offered, empty for every other seat.
    bool seatOffers(SeatId id, std::string_view feature) const;
    const TableHistory& history() const { return m_history; }

    // The seat of each row, row 0 (the own station) first; empty while not serving.
    const std::vector<SeatId>& rowSeats() const { return m_rowSeats; }

    void pickGameMaster(int row);
    // The game master's settings of the table, announced to everyone. False, with the reason in
    // `why`, for a list of tabs the table cannot have.
    bool setTabs(std::string_view typed, std::string* why);
    void setWhispersReachGm(bool reach);
    void setDiceSource(DiceSource& source) { m_dice.setSource(source); }
    // With SHA-256 the secret rolls are committed to, and tablelink stations told so.
    void setSha256(const Sha256* sha256) {
        m_sha256 = sha256;
        m_dice.setSha256(sha256);
    }
    // The game system of the table, kept for the next time the station serves too; while serving,
    // the table hears of the change at once, and every newcomer after the participant list.
    void setGameSystem(const GameSystem* system);
    const GameSystem* gameSystem() const { return m_dice.system(); }
    void sendChatLine(const OutgoingLine& line) override;
    void announceOwnName() override;
    void leave() override;

private:
    // What the server knows of one connection besides its row.
    struct Seat {
        Seat(Connection& connection, Timer& timer, const ServerLimits& limits);

        // What a line to every connection reads of each seat comes first, together: a relayed
        // line touches little of each seat, which counts once the caches have gone cold.
        Connection& connection;
        // At a table with a password, false until the seat has proved it: nothing of the table
        // reaches it meanwhile, and what it sends to join waits in heldBack.
        bool admitted = true;
        ConnectionChannel channel;
        // The socket layer cuts off a reader that has stopped, so the output only paces.
        PacedOutput output;
        MessageFramer framer;
        Timer::Id idleFlush = 0;
        CodePageWatch codePage;
        // The name it last declared; its chat lines begin with it.
        std::string declaredName;
        RateLimiter renames;
        RateLimiter chatLines;
        RateLimiter rolls;
        RateLimiter chatBytes;
        // A rename over the rate waits for it, the latest one only, instead of being dropped:
        // its station already goes by the new name.
        std::optional<std::string> pendingRename;
        Timer::Id renameDue = 0;
        // Being closed once what waits behind its pause has gone out.
        Timer::Id closeDue = 0;
        // Refused or timed out: told so and being closed; what it sends is not read.
        bool leaving = false;
        // Set by its hello: a tablelink station, with the features it offered.
        std::optional<std::vector<std::string>> tablelinkFeatures;
        // The first line of the table's history said after it joined.
        TableHistory::Number joinedAt = 0;
        // Given once both offer resume and it has a row; good after it drops.
        std::string resumeToken;
        // Presented just before its hello by a station that comes back: taken once it has both
        // said hello and joined.
        std::string presentedToken;
        // The name it asked to join under, kept for a seat away that left from its address: it
        // has no row until its hello shows whether it is that seat coming back, or joinDue
        // passes. Meanwhile what it sends waits in heldBack.
        std::optional<std::string> heldJoin;
        Timer::Id joinDue = 0;
        // What it sent to join while unproven (admitted, above) or while its join is held.
        std::vector<FramedMessage> heldBack;
        Timer::Id proofDue = 0;
        // The challenge waiting for its one answer; empty: none.
        std::string nonce;
        // It proved the game master's password: it is the game master once it has a row.
        bool gmProven = false;
    };

    Seat& seatOf(Connection& connection);
    Seat* findSeat(SeatId id);
    // Runs `send` for every open seat in order of acceptance; a departure meanwhile is safe.
    template <typename F> void forEachOpenSeat(F&& send);
    void handleMessages(Seat& seat, const std::vector<FramedMessage>& messages);
    void handleMessage(Seat& seat, const FramedMessage& message);
    void tellCodePageMismatch(const Seat& seat);
    void armIdleFlush(Seat& seat);
    void idleFlush(SeatId id);
    void addUser(Seat& seat, const std::string& name);
    void join(Seat& seat, const std::string& name, TableHistory::Number joinedAt);
    void handleTablelink(Seat& seat, const std::string& argument);
    void answerHello(Seat& seat, std::vector<std::string> features);
    // A station coming back (server_mode_resume.cpp).
    struct Return {
        std::optional<ResumeSeats::Away> away;
        bool refused = false;
    };
    bool mayBeComingBack(const Seat& seat, const std::string& name);
    void holdJoin(Seat& seat, const std::string& name);
    void joinDue(SeatId id);
    void releaseJoin(Seat& seat);
    Return takePresentedToken(Seat& seat);
    void welcomeTablelinkSeat(Seat& seat, Return back);
    void resumeSeat(Seat& seat, const ResumeSeats::Away& away);
    std::optional<SeatId> gameMasterAway();
    // The passwords (server_mode_passwords.cpp).
    void guardSeat(Seat& seat);
    void proofTimedOut(SeatId id);
    void holdBack(Seat& seat, const FramedMessage& message);
    void challengeIfWanted(Seat& seat);
    void takeProof(Seat& seat, const TablelinkMessage& proof);
    bool tableProofHolds(Seat& seat, const TablelinkMessage& proof, const std::string& nonce);
    void gmProofHolds(Seat& seat, const TablelinkMessage& proof, const std::string& nonce);
    void admit(Seat& seat);
    void giveProvenGameMaster(Seat& seat);
    std::vector<std::string> offeredFeatures() const;
    bool bothOffer(const Seat& seat, std::string_view feature) const;
    void sendTablelink(Seat& seat, std::string_view verb, const std::vector<std::string>& fields);
    void sendHistory(Seat& seat);
    void sendMissed(Seat& seat, const ResumeSeats::Away& away);
    void giveResumeToken(Seat& seat);
    void remember(const SharedText& text, const DiceAudience& audience,
                  const std::optional<RollNote>& note = std::nullopt);
    void sendSaid(Seat& seat, std::string_view verb, const TableHistory::Said& said);
    SeatId seatOfRouteRow(int row) const;
    std::vector<std::string> takenNames(int row);
    const Seat* findSeat(SeatId id) const;
    void renameUser(Seat& seat, const std::string& name);
    void renameWhenDue(Seat& seat);
    void renameDue(SeatId id);
    void applyRename(int row, const std::string& name);
    void forgetTimers(Seat& seat);
    TypedDice typedDice(int row, std::string_view line, const ChatRoute& route) const;
    void acceptChatLine(Seat& seat, const std::string& line);
    bool renameRow(int row, std::string_view declared);
    void sendHeldLines();
    std::string_view textOf(int row, std::string_view line) const;
    ChatRoute routeOf(int row, std::string_view line);
    bool takeTableSetting(int row, std::string_view line);
    bool takeRemovalRequest(int row, std::string_view line);
    void removeRow(int requester, const RemovalRequest& request);
    void tellRow(int row, std::string_view text);
    DiceAnswer rollFor(int row, std::string_view line, const ChatRoute& route,
                       const TypedDice* typed = nullptr);
    void sendDiceLine(const DiceTableLine& line);
    void announce(const std::string& text);
    void announceSettingsTo(Seat& seat);
    void tellNameChange(Seat& seat, std::string_view declared);
    void sendToAll(std::string_view command, std::string_view argument, Pacing pacing = {});
    void sendEncodedToAll(std::string_view bytes, Pacing pacing = {});
    void sendOwnLine(const std::string& shown, const OutgoingLine& outgoing);
    void sendServerNotice(Seat& seat, std::string_view text);
    void closeWithServerNotice(Seat& seat, std::string_view text);
    void closeOnceSent(SeatId id);
    void joinTimedOut(SeatId id);
    bool allowed(Seat& seat, RateDecision decision, std::string_view tooFast);
    int rowOf(SeatId id) const;
    std::vector<std::string> otherNames(int row) const;
    WireReading wireReading() const;

    StationState& m_state;
    ServerSocket& m_socket;
    Timer& m_timer;
    UserAlerts& m_alerts;
    ServerLimits m_limits;
    bool m_unattended = false;
    TablePasswords m_passwords;
    const ProofHmac* m_hmac = nullptr;
    const Sha256* m_sha256 = nullptr;
    ProofTries m_proofTries;
    // While serving.
    std::optional<AdmissionPolicy> m_admission;
    std::optional<TableByteShare> m_tableBytes;
    // The addresses the game master banned, as addressKey writes them, for as long as it serves.
    std::set<std::string> m_banned;
    // Every accepted connection until its departure, by seat: in order of acceptance.
    std::map<SeatId, Seat> m_seats;
    // Counts the seats taken out, so that a walk over them knows when to look its place up again.
    std::uint64_t m_seatsErased = 0;
    // The seat of each row of the participant list.
    std::vector<SeatId> m_rowSeats;
    // Chat lines relayed from the reads that were waiting together leave in one write per
    // connection; the bytes are the same as line by line, since every message is closed. A busy
    // table costs one system call per connection and burst instead of one per line.
    std::string m_heldLines;
    // What the table said, for tablelink stations that join late or come back.
    TableHistory m_history;
    ResumeSeats m_away;
    SystemDiceSource m_systemDice;
    DiceTable m_dice{m_systemDice};
};

} // namespace tablelink
