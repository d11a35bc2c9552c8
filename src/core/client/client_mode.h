#pragma once
// The client's handlers: it announces its user, mirrors what the server announces, and passes
// its user's chat lines and name changes to the server.

#include "core/base/password_request.h"
#include "core/base/table_passwords.h"
#include "core/base/timer.h"
#include "core/base/user_alerts.h"
#include "core/log/log_line.h"
#include "core/state/mode_handler.h"
#include "core/wire/code_page_check.h"
#include "core/wire/message.h"
#include "core/wire/message_framer.h"
#include "core/wire/password_proof.h"
#include "core/wire/sockets.h"
#include "core/wire/tablelink_message.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

class StationState;

class ClientMode final : public ModeHandler {
public:
    ClientMode(StationState& state, ClientSocket& socket, Timer& timer, UserAlerts& alerts);
    ~ClientMode() override;
    ClientMode(const ClientMode&) = delete;
    ClientMode& operator=(const ClientMode&) = delete;

    void onConnected();
    void onRead(std::string_view bytes);
    void onDisconnected();
    void onConnectFailed(const OpeningTrouble& trouble);
    void onConnectRefused(const std::string& why);
    // The server has told this station that the game master removed it (or that its address is
    // banned): it must not come back by itself.
    bool wasRemoved() const { return m_removed; }

    void sendChatLine(const OutgoingLine& line) override;
    void announceOwnName() override;
    void leave() override;

    // The server answered this station's hello (core/wire/tablelink_message.h): it is a tablelink
    // server, and offers the features of its answer.
    bool serverIsTablelink() const { return m_serverFeatures.has_value(); }
    bool serverOffers(std::string_view feature) const;

    // The user opens a connection anew: what a resume token there was is for another table.
    void forgetResume() { m_resumeToken.clear(); }
    bool holdsResumeToken() const { return !m_resumeToken.empty(); }

    // What this client proves to its server (Station::setClientPasswords and the rest there).
    void setPasswords(TablePasswords passwords) { m_passwords = std::move(passwords); }
    void proveGameMaster(std::string password);
    std::optional<std::string> proofMessage(PasswordKind kind) const;
    void answerChallenge(const std::string& tableProof, const std::string& gmProof);
    void setProofHmac(const ProofHmac& hmac) { m_hmac = &hmac; }
    // Proofs come from elsewhere (answerChallenge): a challenge without a password waits for one.
    void setProofsGivenElsewhere(bool elsewhere) { m_proofsElsewhere = elsewhere; }
    // How the station leaves on its own, after the handler that decided it.
    void setLeave(std::function<void()> leave) { m_leave = std::move(leave); }
    // The server wants a table's password this station lacks, or refused it: trying again by
    // itself would meet the same refusal.
    bool lacksPassword() const { return m_lacksPassword; }

    // The server ended the table before the connection closed: nothing to reconnect to.
    bool tableEnded() const { return m_tableEnded; }

private:
    void handleMessages(const std::vector<FramedMessage>& messages);
    void handleMessage(const FramedMessage& message);
    void disconnectRow(const std::string& argument);
    void followDepartures(const std::vector<std::string>& before);
    void sayHelloOnce();
    void handleTablelink(const std::string& argument);
    void takeRollNote(const TablelinkMessage& message);
    void takeEarlierLine(const std::string& line, LineOrigin origin);
    void armIdleFlush();
    void idleFlush();
    void resetReader();
    // The passwords (client_mode_passwords.cpp).
    void takeHelloAnswer(const TablelinkMessage& hello);
    bool takePasswordMessage(const TablelinkMessage& message);
    void takeChallenge(const TablelinkMessage& challenge);
    void answerWithPasswords();
    void sendProof(const std::string& tableProof, const std::string& gmProof);
    void needPassword(const PasswordRequest& request);
    void leaveSoon();

    StationState& m_state;
    ClientSocket& m_socket;
    Timer& m_timer;
    UserAlerts& m_alerts;
    // Any command: what the server sends that no station knows is still shown.
    MessageFramer m_framer{MessageFramer::Commands::Any};
    Timer::Id m_idleFlush = 0;
    bool m_tableEnded = false;
    bool m_helloSent = false;
    std::optional<std::vector<std::string>> m_serverFeatures;
    // Per connection: the server's bytes in another code page are named once.
    CodePageWatch m_codePage;
    // Given by a tablelink server; presented when the station comes back to it.
    std::string m_resumeToken;
    // Lines of the history or of what was missed so far.
    std::size_t m_earlierLines = 0;
    // Who left while the server keeps their seats, and when (followDepartures).
    struct Departed {
        std::string name;
        std::chrono::milliseconds leftAt;
    };
    std::vector<Departed> m_departed;
    bool m_removed = false;
    TablePasswords m_passwords;
    const ProofHmac* m_hmac = nullptr;
    // The server's challenge waiting for this station's answer, per connection.
    struct Challenge {
        std::string nonce;
        bool table = false;
        bool gm = false;
    };
    std::optional<Challenge> m_challenge;
    bool m_lacksPassword = false;
    bool m_proofsElsewhere = false;
    std::function<void()> m_leave;
    Timer::Id m_leaveDue = 0;
};

} // namespace tablelink
