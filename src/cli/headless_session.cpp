#include "cli/headless_session.h"

#include "cli/password_file.h"
#include "core/base/error_texts.h"
#include "core/dice/game_systems.h"
#include "core/wire/message.h"
#include "core/wire/message_framer.h"
#include "core/wire/paced_output.h"
#include "qtnet/interface_language.h"
#include "qtnet/known_servers.h"
#include "qtnet/listen_address.h"
#include "qtnet/log_folder.h"
#include "qtnet/tls_identity.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <fcntl.h>

#include <algorithm>
#include <string>

namespace tablelink {

namespace {
bool isDecimal(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
} // namespace

// Starts reading standard input once the station's mode has begun, so that lines piped in
// ahead are not typed into a station that cannot send them yet, and ends a client session
// when its connection ends.
class HeadlessSession::ModeWatch : public StationObserver {
public:
    explicit ModeWatch(HeadlessSession& session) : m_session(session) {}
    void modeChanged(StationMode mode) override {
        if (mode != StationMode::None) {
            m_session.m_pace.start(); // the first line does not run into "AddUser"
            if (!m_session.m_options.noStdin)
                m_session.m_input.start();
        } else if (m_session.m_options.role == HeadlessOptions::Role::Join &&
                   !m_session.station().isReconnecting()) {
            // This station's own leaving and a table that ended end a client in order; a script
            // tells a lost table from them by the status. With --reconnect a lost table is tried
            // again instead.
            const bool inOrder = m_session.m_leaving || m_session.station().tableEnded();
            m_session.finish(inOrder ? 0 : kLostStatus);
        }
    }

private:
    HeadlessSession& m_session;
};

namespace {

ServerLimits serverLimits(const HeadlessOptions& options) {
    if (options.noLimits)
        return ServerLimits::off();
    ServerLimits limits;
    limits.maxConnections = options.maxConnections;
    return limits;
}

const QEvent::Type kFlushOutputEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

HeadlessSession::HeadlessSession(const HeadlessOptions& options, QObject* parent)
    : QObject(parent), m_options(options), m_output(options.json, stdout), m_qt(m_output),
      m_modeWatch(std::make_unique<ModeWatch>(*this)) {
    m_output.setServerSocket(&m_qt.serverSocket());
    m_output.setClientSocket(&m_qt.clientSocket());
    m_output.setChatShown(!options.noStdin);
    station().setUnattended(options.noStdin);
    m_output.setState(&station().state());
    // Posted events run once the event loop has dispatched what was ready together; a low
    // priority one after the others posted meanwhile, so the relay's writes go first.
    m_output.setFlushScheduler([this] {
        QCoreApplication::postEvent(this, new QEvent(kFlushOutputEvent), Qt::LowEventPriority);
    });
    m_qt.serverSocket().setWireEncoding(options.encoding);
    m_qt.clientSocket().setWireEncoding(options.encoding);
    if (!options.listen.empty())
        m_qt.serverSocket().setListenAddress(listenAddressFromText(options.listen));
    // The output first: a notice follows the event it tells of.
    station().state().addObserver(&m_output);
    if (options.webPort) {
        m_web.emplace(station(), m_qt.serverSocket(), m_qt.alerts());
        connect(&*m_web, &WebTable::listening, this,
                [this](std::uint16_t port, bool tls) { m_output.webServing(port, tls); });
        m_web->setPort(options.webPort);
    }
    m_log.emplace(station(), m_clock,
                  [this] { QTimer::singleShot(0, this, [this] { m_log->settle(); }); });
    if (!options.noLog)
        m_log->setFolder(options.logDir.empty() ? defaultLogFolder() : options.logDir);
    station().state().addObserver(m_modeWatch.get());
    m_qt.alerts().setOnConnectFailure([this] { finish(1); });
    m_qt.alerts().setOnPasswordTrouble([this] { finish(1); });
    station().setOwnUserName(options.name);
    station().setServerLimits(serverLimits(options));
    if (!options.gameSystem.empty())
        station().chooseGameSystem(findGameSystem(options.gameSystem));
    station().setReconnect(options.reconnect);
    // An unmodified server takes what one read brings for one message: lines that arrive
    // together are run one pause apart, as a server paces what such a station must read alone.
    m_pace.setSingleShot(true);
    m_pace.setInterval(kSendPause);
    connect(&m_pace, &QTimer::timeout, this, &HeadlessSession::runNext);
    connect(&m_input, &HeadlessInput::lineRead, this, &HeadlessSession::takeLine);
    connect(&m_input, &HeadlessInput::ended, this, [this] {
        m_inputEnded = true;
        runNext();
    });
    connect(&m_input, &HeadlessInput::lineDropped, this, [this] {
        // Longer than any message can be: the same refusal as a line that does not fit.
        m_output.error(lineTooLongText(MessageFramer::MaxMessageBytes));
    });
    // SIGTERM and SIGINT end the station as /quit does, with or without standard input.
    connect(&m_signals, &TerminationSignals::received, this, [this] { endOfInput(); });
}

bool HeadlessSession::event(QEvent* event) {
    if (event->type() != kFlushOutputEvent)
        return QObject::event(event);
    m_output.flush();
    return true;
}

HeadlessSession::~HeadlessSession() {
    m_web.reset();
    m_log.reset();
    station().state().removeObserver(m_modeWatch.get());
    station().state().removeObserver(&m_output);
}

bool HeadlessSession::start() {
    if (const auto problem = m_characters.load(m_options.characterFiles)) {
        m_output.error(*problem);
        return false;
    }
    const auto passwords = readPasswords();
    if (!passwords)
        return false;
    if (m_options.role == HeadlessOptions::Role::Serve) {
        station().setServerPasswords(*passwords);
        if (m_options.tls) {
            try {
                m_qt.serverSocket().setTls(serverTlsConfiguration(loadOrMakeTlsIdentity(
                    QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))));
            } catch (const StationError& error) {
                m_output.error(error.text());
                return false;
            }
        }
        station().openServer(m_options.port);
        if (m_web)
            m_web->follow();
        // A page that was asked for and cannot be served ends the station (its error is printed).
        return station().state().mode() == StationMode::Server && (!m_web || m_web->isListening());
    }
    if (m_options.tls)
        m_qt.clientSocket().setTls(KnownServers(defaultKnownServersPath()));
    station().setClientPasswords(*passwords);
    station().openClient(m_options.address, m_options.port);
    return m_qt.clientSocket().isConnecting();
}

// None, its error printed, when a file that was named cannot give its password.
std::optional<TablePasswords> HeadlessSession::readPasswords() {
    TablePasswords passwords;
    const auto read = [&](const std::string& path, std::string& password) {
        if (path.empty())
            return true;
        std::string problem;
        auto file = readPasswordFile(path, &problem);
        if (!file) {
            m_qt.alerts().showErrorReport(problem);
            return false;
        }
        if (file->readableByOthers)
            station().state().appendNotice(passwordFileReadableNotice(path));
        password = std::move(file->password);
        return true;
    };
    if (!read(m_options.passwordFile, passwords.table) ||
        !read(m_options.gmPasswordFile, passwords.gameMaster))
        return std::nullopt;
    return passwords;
}

void HeadlessSession::takeLine(const QByteArray& line) {
    m_lines.push_back(line.toStdString());
    m_input.setPaused(true); // standard input waits while lines are queued
    runNext();
}

void HeadlessSession::runNext() {
    if (m_finished || m_pace.isActive())
        return;
    if (m_lines.empty()) {
        if (m_inputEnded)
            endOfInput();
        else
            m_input.setPaused(false);
        return;
    }
    const std::string line = std::move(m_lines.front());
    m_lines.pop_front();
    runLine(line);
    m_pace.start();
}

void HeadlessSession::runLine(const std::string& line) {
    if (m_finished)
        return;
    if (!line.starts_with('/')) {
        sendChatLine(line);
    } else if (line.starts_with("//")) {
        sendChatLine(line.substr(1));
    } else if (m_characters.runLine(line, m_output,
                                    [this](const std::string& chosen) { sendChatLine(chosen); })) {
    } else if (line == "/quit") {
        endOfInput();
    } else if (line == "/name" || line.starts_with("/name ")) {
        station().setOwnUserName(line.size() > 5 ? line.substr(6) : std::string());
        station().announceOwnName();
    } else if (line == "/gm" || line.starts_with("/gm ")) {
        pickGameMaster(line.size() > 3 ? line.substr(4) : std::string());
    } else if (line == "/system" || line.starts_with("/system ")) {
        chooseGameSystem(line.size() > 7 ? line.substr(8) : std::string());
    } else if (line == "/tab" || line.starts_with("/tab ")) {
        chooseTab(line.size() > 4 ? line.substr(5) : std::string());
    } else if (line.starts_with("/tabs ") || line == "/whispers-to-gm on" ||
               line == "/whispers-to-gm off" || line.starts_with("/kick ") ||
               line.starts_with("/ban ")) {
        changeTableSetting(line);
    } else if (line.starts_with("/w ")) {
        sendChatLine("@" + line.substr(3));
    } else if (line == "/open" || line.starts_with("/open ")) {
        const std::string number = line.size() > 5 ? line.substr(6) : std::string();
        if (isDecimal(number))
            station().sendChatLine("OPEN#" + number);
        else
            m_output.error("/open N: N is the number of a secret roll");
    } else {
        m_output.error("unknown command " + line.substr(0, line.find(' ')) +
                       " (//TEXT sends a chat line that starts with /)");
    }
}

// The station refuses what the table's code page cannot carry, as for the window's chat entry.
void HeadlessSession::sendChatLine(const std::string& typed) {
    const TableTabs& tabs = station().state().tabs();
    const auto tab = std::find(tabs.names().begin(), tabs.names().end(), m_tab);
    if (tab == tabs.names().end())
        m_tab.clear(); // the table no longer has it
    station().sendCharacterLine(tabs.prefixOf(static_cast<std::size_t>(tab - tabs.names().begin())),
                                typed, m_characters.book());
}

// The tabs are the table's, as its server announced them; the choice is this station's.
void HeadlessSession::chooseTab(const std::string& name) {
    const std::vector<std::string>& tabs = station().state().tabs().names();
    if (!name.empty() && std::find(tabs.begin(), tabs.end(), name) == tabs.end()) {
        m_output.error("/tab: no tab " + name + " at this table");
        return;
    }
    m_tab = name == tabs.front() ? std::string() : name;
}

// The game master's, wherever it sits: its station types the setting, which the server takes from
// the game master's row instead of relaying it.
void HeadlessSession::changeTableSetting(const std::string& line) {
    if (!station().state().gmRights()) {
        m_output.error(line.substr(0, line.find(' ')) + ": only the game master changes it");
        return;
    }
    station().sendChatLine(line);
}

// Only the server's user has a selector to pick from.
void HeadlessSession::pickGameMaster(const std::string& argument) {
    if (station().state().mode() != StationMode::Server) {
        m_output.error("/gm: only the server picks the game master");
        return;
    }
    runReported(m_qt.alerts(), [&] { station().pickGameMaster(parseDecimal(argument)); });
}

// The serving station's choice; "none" leaves the general commands alone.
void HeadlessSession::chooseGameSystem(const std::string& id) {
    if (station().state().mode() != StationMode::Server) {
        m_output.error("/system: only the server chooses the game system");
        return;
    }
    const GameSystem* system = findGameSystem(id);
    if (!system && id != "none") {
        m_output.error("/system ID: ID is none or a game system (tablelink roll --list-systems)");
        return;
    }
    station().chooseGameSystem(system);
}

void HeadlessSession::endOfInput() {
    if (m_finished)
        return;
    m_leaving = true;
    station().leave();
    // A browser player's seat hears the table's end through its pipe on a later turn, and
    // closes its page's socket then: the process ends after that, not before it.
    if (m_web)
        m_web->afterSeatsEnded([this] { finish(0); });
    else
        finish(0);
}

void HeadlessSession::finish(int status) {
    if (m_finished)
        return;
    m_finished = true;
    m_input.stop();
    m_pace.stop();
    emit finished(status);
}

int runHeadless(const HeadlessOptions& options, int argc, char** argv) {
    // A closed standard input is an empty one; left closed, the next socket would take its
    // number and be read as input.
    if (::fcntl(0, F_GETFD) < 0)
        ::open("/dev/null", O_RDONLY);
    QCoreApplication app(argc, argv);
    nameApplication();
    const InterfaceLanguage language; // of the advice beside an error on standard error
    HeadlessSession session(options);
    QObject::connect(&session, &HeadlessSession::finished, &app,
                     [](int status) { QCoreApplication::exit(status); });
    if (!session.start())
        return 1;
    return QCoreApplication::exec();
}

} // namespace tablelink
