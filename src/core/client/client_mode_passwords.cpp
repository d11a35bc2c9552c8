// The client's side of a table's passwords (docs/tablelink-exchanges.md, "Passwords"): it
// answers its server's challenge with HMACs of the nonce, never with a password.

#include "core/base/password_texts.h"
#include "core/client/client_mode.h"
#include "core/state/station_state.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace tablelink {

namespace {

bool names(const TablelinkMessage& message, std::size_t from, std::string_view word) {
    return message.fields.size() > from &&
           std::find(message.fields.begin() + static_cast<std::ptrdiff_t>(from),
                     message.fields.end(), word) != message.fields.end();
}

std::optional<PasswordKind> kindOf(std::string_view purpose) {
    if (purpose == proofPurpose(PasswordKind::Table))
        return PasswordKind::Table;
    if (purpose == proofPurpose(PasswordKind::GameMaster))
        return PasswordKind::GameMaster;
    return std::nullopt;
}

std::chrono::seconds secondsOf(std::string_view text) {
    long long seconds = 0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    return std::chrono::seconds(std::clamp<long long>(seconds, 0, 24 * 60 * 60));
}

} // namespace

// A game master's password that this server takes nowhere is told at once, not left unused.
void ClientMode::takeHelloAnswer(const TablelinkMessage& hello) {
    m_serverFeatures = helloFeatures(hello);
    if (!m_passwords.gameMaster.empty() && !serverOffers(tablelinkFeature::GmPassword))
        needPassword({PasswordKind::GameMaster, PasswordTrouble::NotTaken, {}});
}

// True for a message of the passwords, taken here.
bool ClientMode::takePasswordMessage(const TablelinkMessage& message) {
    const std::string& verb = message.verb;
    if (verb == tablelinkVerb::Challenge) {
        takeChallenge(message);
    } else if (verb == tablelinkVerb::GmAccepted) {
        m_state.appendNotice(std::string(GmPasswordAcceptedNotice));
    } else if (verb == tablelinkVerb::AnswerRefused || verb == tablelinkVerb::AnswerWait) {
        const auto kind = kindOf(message.field(0));
        if (!kind)
            return true;
        PasswordRequest request{*kind, PasswordTrouble::Wrong, {}};
        if (verb == tablelinkVerb::AnswerWait) {
            request.trouble = PasswordTrouble::TooManyTries;
            request.retryAfter = secondsOf(message.field(1));
        }
        // Answered again only with what the user gives next: the server challenges anew.
        if (*kind == PasswordKind::GameMaster)
            m_passwords.gameMaster.clear();
        else
            m_lacksPassword = true;
        needPassword(request);
    } else {
        return false;
    }
    return true;
}

void ClientMode::takeChallenge(const TablelinkMessage& challenge) {
    m_challenge =
        Challenge{challenge.field(0), names(challenge, 1, proofPurpose(PasswordKind::Table)),
                  names(challenge, 1, proofPurpose(PasswordKind::GameMaster))};
    if (m_challenge->nonce.empty()) {
        m_challenge.reset();
        return;
    }
    if (m_challenge->table && m_passwords.table.empty()) {
        needPassword({PasswordKind::Table, PasswordTrouble::Missing, {}});
        // What gives the proofs answers while the server waits for them.
        if (!m_proofsElsewhere) {
            m_lacksPassword = true;
            leaveSoon();
        }
        return;
    }
    // What gives the proofs may prove the game master's password too, whenever its user wants:
    // told of every challenge for it, without a notice, since nothing is wrong.
    if (m_proofsElsewhere && m_challenge->gm && m_passwords.gameMaster.empty())
        m_alerts.askForPassword({PasswordKind::GameMaster, PasswordTrouble::Missing, {}});
    answerWithPasswords();
}

// A challenge nothing can answer yet waits for proveGameMaster or answerChallenge.
void ClientMode::answerWithPasswords() {
    if (!m_challenge || m_hmac == nullptr)
        return;
    const std::string& nonce = m_challenge->nonce;
    const std::string table =
        m_challenge->table && !m_passwords.table.empty()
            ? passwordProof(*m_hmac, m_passwords.table, PasswordKind::Table, nonce)
            : std::string();
    const std::string gm =
        m_challenge->gm && !m_passwords.gameMaster.empty()
            ? passwordProof(*m_hmac, m_passwords.gameMaster, PasswordKind::GameMaster, nonce)
            : std::string();
    sendProof(table, gm);
}

void ClientMode::sendProof(const std::string& tableProof, const std::string& gmProof) {
    if (!m_challenge || (tableProof.empty() && gmProof.empty()))
        return;
    m_challenge.reset();
    m_socket.write(encodeTablelinkMessage(tablelinkVerb::Answer, {tableProof, gmProof}));
}

void ClientMode::proveGameMaster(std::string password) {
    m_passwords.gameMaster = std::move(password);
    if (m_challenge && m_challenge->gm && !m_challenge->table)
        answerWithPasswords();
}

std::optional<std::string> ClientMode::proofMessage(PasswordKind kind) const {
    if (!m_challenge || !(kind == PasswordKind::Table ? m_challenge->table : m_challenge->gm))
        return std::nullopt;
    return tablelink::proofMessage(kind, m_challenge->nonce);
}

void ClientMode::answerChallenge(const std::string& tableProof, const std::string& gmProof) {
    sendProof(tableProof, gmProof);
}

void ClientMode::needPassword(const PasswordRequest& request) {
    m_state.appendNotice(passwordNotice(request));
    m_alerts.askForPassword(request);
}

// Not inside the handler that decided it: the connection's end runs handlers of its own.
void ClientMode::leaveSoon() {
    if (m_leaveDue != 0 || !m_leave)
        return;
    m_leaveDue = m_timer.callAfter(std::chrono::milliseconds(0), [this] {
        m_leaveDue = 0;
        m_leave();
    });
}

} // namespace tablelink
