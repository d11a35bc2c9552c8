#pragma once
// One station: its state, its server and client handlers, and the operations its user starts.
// Every entry point runs to its end or ends in a failure that goes to the error report.

#include "core/base/password_request.h"
#include "core/base/table_passwords.h"
#include "core/base/timer.h"
#include "core/base/user_alerts.h"
#include "core/character/character_book.h"
#include "core/client/client_mode.h"
#include "core/client/client_reconnect.h"
#include "core/mode_events.h"
#include "core/server/server_mode.h"
#include "core/state/mode_handler.h"
#include "core/state/removal_notice.h"
#include "core/state/station_state.h"
#include "core/wire/password_proof.h"
#include "core/wire/sockets.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tablelink {

class Station : public ServerSocketEvents, public ClientSocketEvents {
public:
    Station(ServerSocket& server, ClientSocket& client, Timer& timer, UserAlerts& alerts);
    ~Station() override;
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    StationState& state() { return m_state; }
    const StationState& state() const { return m_state; }
    // One listener at most; it outlives the station or is unset first.
    void setModeEvents(ModeEvents* events) { m_modeEvents = events; }

    // The socket part of the Connect action: listen on `port`, or connect to `address` at `port`.
    void openServer(std::int32_t port);
    // What the server allows each connection, from the next openServer on.
    void setServerLimits(const ServerLimits& limits) { m_serverMode.setLimits(limits); }
    // A server nobody watches keeps no line only a few may read (ServerMode::setUnattended).
    void setUnattended(bool unattended) { m_serverMode.setUnattended(unattended); }
    // While serving, the seat of each participant row, the own station's first.
    const std::vector<SeatId>& serverRowSeats() const { return m_serverMode.rowSeats(); }
    // Tablelink stations know each other (docs/tablelink-exchanges.md): a seat of this server that
    // said hello, and, as a client, a server that answered this station's hello.
    bool isTablelinkSeat(SeatId seat) const { return m_serverMode.isTablelinkSeat(seat); }
    bool serverIsTablelink() const { return m_clientMode.serverIsTablelink(); }
    // The client holds the resume token its tablelink server gave it.
    bool holdsResumeToken() const { return m_clientMode.holdsResumeToken(); }
    void openClient(const std::string& address, std::int32_t port);

    // Passwords, held in memory only (docs/tablelink-exchanges.md, "Passwords"). Serving: what
    // newcomers must prove, for the seats accepted from now on. Joining: what this client proves
    // to its server, on every connection from now on, reconnects included.
    void setServerPasswords(TablePasswords passwords);
    void setClientPasswords(TablePasswords passwords);
    // Answers the server's waiting challenge with the game master's password, which is kept for
    // later connections too (UserAlerts::askForPassword after a refusal).
    void proveGameMaster(std::string password);
    // For a proof computed elsewhere (a browser page): what the proof of `kind` is computed over
    // for the challenge waiting for an answer, none while none waits; and that answer, each proof
    // in lowercase hex, an empty one not given.
    std::optional<std::string> proofMessage(PasswordKind kind) const;
    void answerChallenge(const std::string& tableProof, const std::string& gmProof);
    // With proofs given that way, a challenge for a password this station lacks waits for
    // answerChallenge (the server waits some seconds) instead of leaving.
    void setProofsGivenElsewhere(bool elsewhere) {
        m_clientMode.setProofsGivenElsewhere(elsewhere);
    }
    // The HMAC of the proofs; it outlives the station (QtStation gives its own).
    void setProofHmac(const ProofHmac& hmac);

    // Enter in the chat entry holding `typed`; true when the entry is to be emptied. A line whose
    // message would exceed the maximum is refused with an error report and nothing is sent.
    // Spoken as `character` when one is named: "CHARACTER (OWN NAME) : typed".
    bool sendChatLine(const std::string& typed, const std::string& character = {});
    // As sendChatLine of `prefix` and `typed`, with the variables of the book's current character
    // expanded in `typed` first (a notice names those left as written) and spoken as the book's
    // speaker.
    bool sendCharacterLine(const std::string& prefix, const std::string& typed,
                           const CharacterBook& book);
    void setOwnUserName(std::string name);
    void announceOwnName();
    // The game master removes the participant `name` from the table, telling `reason`: a
    // request the server checks (it takes it from the game master's row alone).
    void removeParticipant(const std::string& name, Removal removal, const std::string& reason);
    // The server's user picks `row` of the game-master selector.
    void pickGameMaster(int row);
    // Also stops a client's tries to reconnect.
    void leave();
    // Whether a client whose connection ends without leave() tries again by itself.
    void setReconnect(bool reconnect) { m_reconnect.setEnabled(reconnect); }
    // Between a lost connection and the try that connects, or leave().
    bool isReconnecting() const { return m_reconnect.isActive(); }
    // The client's server ended the table in order (its last line said so).
    bool tableEnded() const { return m_clientMode.tableEnded(); }
    // The client's server told it that the game master removed it, or that its address is
    // banned: it must not come back by itself.
    bool wasRemoved() const { return m_clientMode.wasRemoved(); }
    // The port the server listens on, which the system chose when it was opened with 0.
    std::uint16_t serverPort() const { return m_server.localPort(); }
    // The address and port the client opened last, which a reconnect tries again.
    const std::string& clientAddress() const { return m_reconnect.address(); }
    std::uint16_t clientPort() const { return static_cast<std::uint16_t>(m_reconnect.port()); }
    // While serving: the addresses the server takes connections on.
    ListenedAddresses serverListened() const { return m_server.listened(); }
    void toggleGameMasterScreen();
    // The dice the serving station rolls come from `source` (a fixed sequence in tests) instead
    // of the system's random source; it must outlive the station.
    void setDiceSource(DiceSource& source) { m_serverMode.setDiceSource(source); }
    // With SHA-256 (it must outlive the station) the station commits to its secret rolls when it
    // serves and checks the commitments of its tablelink server when it joins; without, neither.
    void setSha256(const Sha256& sha256) {
        m_serverMode.setSha256(&sha256);
        m_state.rollSeals().setSha256(&sha256);
    }
    void gmScreenClosed();
    // The game system the serving station rolls for (none: the general commands only), from now
    // on while serving and for the next time it serves.
    void chooseGameSystem(const GameSystem* system);
    const GameSystem* chosenGameSystem() const { return m_serverMode.gameSystem(); }

    // Socket events.
    void serverListen() override;
    void serverClientAccepted(Connection& connection) override;
    void serverClientRead(Connection& connection, std::string_view bytes) override;
    void serverClientDisconnect(Connection& connection) override;
    void serverClientFailed(Connection& connection, const SocketFailure& failure) override;
    void serverReadsHandled() override;
    void clientConnect() override;
    void clientRead(std::string_view bytes) override;
    void clientDisconnect() override;
    void clientConnectFailed(OpeningTrouble::Cause cause) override;
    void clientFailed(const SocketFailure& failure) override;
    void clientRefused(const std::string& why) override;

private:
    template <typename F> bool reported(F&& handler) { return runReported(m_alerts, handler); }
    // The handler of the current mode; none in mode none.
    ModeHandler* currentMode();
    void reportFailure(const SocketFailure& failure);
    void startClientAttempt();

    StationState m_state;
    ServerSocket& m_server;
    ClientSocket& m_client;
    UserAlerts& m_alerts;
    ServerMode m_serverMode;
    ClientMode m_clientMode;
    ModeEvents* m_modeEvents = nullptr;
    ClientReconnect m_reconnect;
    // Set while this station closes its own client connection.
    bool m_closingClient = false;
};

} // namespace tablelink
