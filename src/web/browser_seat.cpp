#include "web/browser_seat.h"

#include "core/base/notice_texts.h"
#include "core/base/password_texts.h"
#include "core/character/character_json.h"
#include "core/wire/peer_address.h"
#include "qtnet/libcrypto_sha256.h"
#include "qtnet/qt_server_socket.h"
#include "web/browser_events.h"

#include <QJsonDocument>
#include <QWebSocket>

#include <algorithm>

namespace tablelink {

namespace {
// What a plain palette pasted without a character is called.
constexpr std::string_view kPlainPaletteName = "パレット";

std::string bytesOf(const QString& text) {
    return text.toStdString();
}

// What a page's answer may hold for one proof: nothing, or lowercase hex of an HMAC-SHA-256.
bool isProofText(const QString& proof) {
    return proof.isEmpty() ||
           (proof.size() == 64 && std::all_of(proof.begin(), proof.end(), [](QChar c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            }));
}

} // namespace

BrowserSeat::BrowserSeat(QWebSocket* socket, QtServerSocket& server,
                         std::function<int(SeatId)> rowOfSeat, FindKeptSeat findKeptSeat,
                         std::chrono::milliseconds keptFor, QObject* parent)
    : QObject(parent), m_server(server), m_rowOfSeat(std::move(rowOfSeat)),
      m_findKeptSeat(std::move(findKeptSeat)),
      m_addressKey(addressKey(socket->peerAddress().toString().toStdString())),
      m_pipe(server, socket->peerAddress().toString().toStdString()),
      m_station(m_idleServer, m_pipe, m_timer, *this) {
    m_keep.setSingleShot(true);
    m_keep.setInterval(keptFor);
    connect(&m_keep, &QTimer::timeout, this, &BrowserSeat::leave);
    attach(socket);
    m_station.setReconnect(false);
    // The page computes the proofs of a table's password; its seat's station holds none.
    m_station.setProofsGivenElsewhere(true);
    // A browser player checks the table's secret rolls as every tablelink station does.
    m_station.setSha256(libcryptoSha256());
    m_station.state().addObserver(this);
}

BrowserSeat::~BrowserSeat() {
    m_station.state().removeObserver(this);
}

void BrowserSeat::attach(QWebSocket* socket) {
    m_socket = socket;
    m_socket->setParent(this);
    m_unsent = 0;
    m_keep.stop();
    connect(m_socket, &QWebSocket::textMessageReceived, this, &BrowserSeat::received);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this,
            [this] { send(refusedCodeEvent("badRequest")); });
    connect(m_socket, &QWebSocket::bytesWritten, this,
            [this](qint64 bytes) { m_unsent = std::max<qint64>(0, m_unsent - bytes); });
    connect(m_socket, &QWebSocket::disconnected, this, &BrowserSeat::socketGone);
}

QWebSocket* BrowserSeat::releaseSocket() {
    QWebSocket* socket = std::exchange(m_socket, nullptr);
    if (socket != nullptr) {
        socket->disconnect(this);
        socket->setParent(nullptr);
    }
    return socket;
}

bool BrowserSeat::takesReturn(const std::string& token, const std::string& address) const {
    return m_joined && !m_ended && !m_token.empty() && token == m_token && address == m_addressKey;
}

// A participant at the table waits for its page; one that has not sat down yet ends.
void BrowserSeat::socketGone() {
    if (m_ended)
        return;
    if (!m_seated || m_station.state().mode() != StationMode::Client) {
        leave();
        return;
    }
    if (QWebSocket* socket = releaseSocket())
        socket->deleteLater();
    m_keep.start();
}

// The token it came back with is spent: a new one for the next time, so that a copy of the old
// one is worth nothing.
void BrowserSeat::comeBack(QWebSocket* socket, qint64 seen) {
    if (QWebSocket* other = releaseSocket()) {
        other->sendTextMessage(QString::fromUtf8(closedEvent(SeatEnd::TakenOver)));
        other->close();
        other->deleteLater();
    }
    attach(socket);
    send(tabsEvent(m_station.state().tabs()));
    sendLines(seen);
    sendUsers();
    if (const Character* character = m_characters.current())
        send(characterEvent(*character, m_characters.speaking()));
    sendSeat();
    // A challenge for the game master's password still waits: the new page may answer it.
    sendChallenge();
}

void BrowserSeat::sendSeat() {
    m_token = newResumeToken();
    send(seatEvent(m_token));
}

// Those the page was sent already come again; those said since, below the divider.
void BrowserSeat::sendLines(qint64 seen) {
    const std::deque<LogLine>& lines = m_station.state().chatLines();
    qint64 number = m_lines - static_cast<qint64>(lines.size());
    const qint64 sentBefore = m_sentLines;
    bool divided = false;
    for (const LogLine& line : lines) {
        if (++number <= seen)
            continue;
        if (number > sentBefore && !divided) {
            divided = true;
            LogLine divider{line.time, std::string(MissedDividerNotice), LogLineKind::Notice};
            divider.tab = 0;
            send(lineEvent(divider));
        }
        send(lineEvent(line, number,
                       number > sentBefore ? LineSending::Missed : LineSending::Again));
    }
    m_sentLines = m_lines;
}

void BrowserSeat::received(const QString& message) {
    if (m_ended)
        return;
    const RateDecision rate = m_requests.take(m_timer.now());
    if (rate != RateDecision::Allow) {
        if (rate == RateDecision::DropAndNotify)
            send(refusedCodeEvent("tooFast"));
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    if (!document.isObject()) {
        send(refusedCodeEvent("badRequest"));
        return;
    }
    handle(document.object());
}

void BrowserSeat::handle(const QJsonObject& request) {
    const QString kind = request.value("t").toString();
    if (kind == "join" && !m_joined)
        joinOrComeBack(request);
    else if (kind == "join")
        rename(request.value("name").toString());
    else if (kind == "rename")
        rename(request.value("name").toString());
    else if (!m_joined)
        send(refusedCodeEvent("badRequest"));
    else if (kind == "say")
        say(request.value("text").toString(), request.value("tab").toInt(0));
    else if (kind == "character")
        importCharacter(request.value("text").toString());
    else if (kind == "speakAs")
        m_characters.setSpeaking(request.value("on").toBool(true));
    else if (kind == "answer")
        answerChallenge(request);
    else if (kind == "again")
        challengeAgain();
    else if (kind == "leave")
        leave();
    else
        send(refusedCodeEvent("badRequest"));
}

// A page that holds a seat's token returns to it and this seat ends, handing its socket over;
// any other joins.
void BrowserSeat::joinOrComeBack(const QJsonObject& request) {
    const std::string token = request.value("seat").toString().toStdString();
    if (!token.empty() && m_findKeptSeat) {
        if (BrowserSeat* kept = m_findKeptSeat(token, m_addressKey);
            kept != nullptr && kept != this) {
            kept->comeBack(releaseSocket(), request.value("seen").toInteger(0));
            leave();
            return;
        }
    }
    join(request.value("name").toString());
    if (m_joined && !token.empty())
        m_station.state().appendNotice(std::string(ResumeRefusedNotice));
}

// The name as the table's stations will read it; the server makes it one that identifies.
void BrowserSeat::join(const QString& name) {
    const std::string typed = m_server.wireReading(bytesOf(name.trimmed()));
    if (typed.empty()) {
        send(refusedCodeEvent("noName"));
        return;
    }
    m_joined = true;
    m_station.setOwnUserName(typed);
    m_station.openClient("browser", 0);
}

void BrowserSeat::rename(const QString& name) {
    const std::string typed = m_server.wireReading(bytesOf(name.trimmed()));
    if (typed.empty()) {
        send(refusedCodeEvent("noName"));
        return;
    }
    if (!m_joined) {
        join(name);
        return;
    }
    m_station.setOwnUserName(typed);
    m_station.announceOwnName();
}

// As the window's entry: the tab's prefix, the character's variables and name.
void BrowserSeat::say(const QString& typed, int tab) {
    const TableTabs& tabs = m_station.state().tabs();
    const std::size_t at =
        tab > 0 && static_cast<std::size_t>(tab) < tabs.names().size() ? std::size_t(tab) : 0;
    m_station.sendCharacterLine(tabs.prefixOf(at), bytesOf(typed), m_characters);
}

void BrowserSeat::importCharacter(const QString& text) {
    const std::string bytes = bytesOf(text);
    CharacterImport imported = tablelink::importCharacter(bytes, kPlainPaletteName);
    if (!imported.character) {
        send(refusedEvent(imported.error));
        return;
    }
    m_characters.setCurrent(m_characters.put(std::move(*imported.character)));
    send(characterEvent(*m_characters.current(), m_characters.speaking()));
}

void BrowserSeat::answerChallenge(const QJsonObject& request) {
    const QString table = request.value("table").toString();
    const QString gm = request.value("gm").toString();
    if (!isProofText(table) || !isProofText(gm)) {
        send(refusedCodeEvent("badRequest"));
        return;
    }
    m_station.answerChallenge(table.toStdString(), gm.toStdString());
}

// The connection the server closed for want of an answer is opened again: its new challenge
// comes to the page. A challenge still waiting is told again.
void BrowserSeat::challengeAgain() {
    if (m_station.state().mode() == StationMode::None) {
        if (std::exchange(m_passwordEnded, false)) {
            m_wantsPassword = false;
            m_station.openClient("browser", 0);
        }
        return;
    }
    sendChallenge();
}

void BrowserSeat::sendChallenge() {
    const auto table = m_station.proofMessage(PasswordKind::Table);
    const auto gm = m_station.proofMessage(PasswordKind::GameMaster);
    if (table || gm)
        send(challengeEvent(table, gm));
}

void BrowserSeat::send(const QByteArray& event) {
    if (m_ended || m_socket == nullptr || !m_socket->isValid())
        return;
    if (m_unsent > MaxUnsentBytes) {
        m_socket->abort();
        return;
    }
    m_unsent += m_socket->sendTextMessage(QString::fromUtf8(event));
}

// A seat refused its table's password, or that did not answer in time, waits for its page to
// try again; any other end of its station ends it (a refusal for another cause, which trying
// again at once would meet again).
void BrowserSeat::modeChanged(StationMode mode) {
    if (mode == StationMode::Client) {
        send(tabsEvent(m_station.state().tabs()));
        return;
    }
    if (mode != StationMode::None || !m_joined)
        return;
    const bool triesAgain = m_wantsPassword && !m_seated && !m_tableGone &&
                            !m_station.tableEnded() && !m_station.wasRemoved() && !away();
    if (!triesAgain) {
        leave();
        return;
    }
    m_passwordEnded = true;
    send(passwordEvent(PasswordKind::Table, "expired", {}));
}

// Its first list says the table has taken the participant: from now on it may come back.
void BrowserSeat::userListChanged(const UserList&) {
    if (!m_seated && m_station.state().mode() == StationMode::Client &&
        !m_station.state().userList().empty()) {
        m_seated = true;
        m_wantsPassword = false;
        sendSeat();
    }
    sendUsers();
}

// A page away misses nothing: the station's log keeps the line for its return.
void BrowserSeat::chatLineAppended(const LogLine& line) {
    ++m_lines;
    if (away())
        return;
    m_sentLines = m_lines;
    send(lineEvent(line, m_lines));
}

void BrowserSeat::tabsChanged(const TableTabs& tabs) {
    send(tabsEvent(tabs));
}

void BrowserSeat::sendUsers() {
    const StationState& state = m_station.state();
    if (state.mode() != StationMode::Client)
        return;
    // The row the table gave this seat, when its list already shows it; the typed name until then.
    const PipeConnection* seat = m_pipe.connection();
    const int row = seat != nullptr ? m_rowOfSeat(seat->seat()) : -1;
    const std::string& me =
        row >= 0 && row < state.userList().size() ? state.userList().at(row) : state.ownUserName();
    send(usersEvent(state.userList(), state.gmIndex(), me));
}

void BrowserSeat::showErrorReport(const std::string& text) {
    send(refusedEvent(text));
}

void BrowserSeat::showConnectFailure(const OpeningTrouble& /*trouble*/) {
    leave();
}

// Told from inside the station's handler: only the page's event is sent from here. A challenge
// ("Missing") is told the page whichever password it asks for: the page answers at once with
// what it holds, or asks its user for the table's.
void BrowserSeat::askForPassword(const PasswordRequest& request) {
    if (request.kind == PasswordKind::Table && !m_seated)
        m_wantsPassword = true;
    if (request.trouble == PasswordTrouble::Missing) {
        sendChallenge();
        return;
    }
    send(passwordEvent(request.kind, passwordTroubleWord(request.trouble), passwordNotice(request),
                       request.retryAfter));
}

void BrowserSeat::tableGone() {
    m_tableGone = true;
    leave();
}

void BrowserSeat::leave() {
    if (std::exchange(m_ended, true))
        return;
    m_keep.stop();
    if (m_socket != nullptr && m_socket->isValid()) {
        const SeatEnd end = m_station.tableEnded() || m_tableGone ? SeatEnd::TableEnded
                            : m_station.wasRemoved()              ? SeatEnd::Removed
                                                                  : SeatEnd::Closed;
        m_unsent += m_socket->sendTextMessage(QString::fromUtf8(closedEvent(end)));
        m_socket->close();
        // Handed to the system now: the process may end before the event loop's next turn.
        m_socket->flush();
    }
    m_station.leave();
    emit ended();
}

} // namespace tablelink
