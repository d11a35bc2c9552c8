#include "core/table_log.h"

namespace tablelink {

TableLog::TableLog(Station& station, const Clock& clock, std::function<void()> settleSoon)
    : m_station(station), m_writer(clock, [this](const std::string& text) { fileFailed(text); }),
      m_modeEnd(m_writer, station) {
    m_writer.setOnNewFile(
        [this](const std::string& text) { m_station.state().appendNotice(text); });
    if (settleSoon)
        m_writer.setFlushSoon(settleSoon);
    // The order of the observers is the order of the file: opened before the notices speak,
    // closed after.
    StationState& state = m_station.state();
    state.addObserver(this);
    m_notices.emplace(state, static_cast<NoticeSink&>(*this), std::move(settleSoon));
    state.addObserver(&m_modeEnd);
    m_station.setModeEvents(this);
}

TableLog::~TableLog() {
    m_onFileFailure = nullptr; // its owner may be gone
    m_writer.close();
    m_station.setModeEvents(nullptr);
    StationState& state = m_station.state();
    state.removeObserver(&m_modeEnd);
    m_notices.reset();
    state.removeObserver(this);
}

void TableLog::serverOpened(int port) {
    openFile(LogSession{LogSession::Role::Server, {}, port});
    m_notices->serverStarted(port);
}

void TableLog::clientOpening(const std::string& address, int port) {
    // The file kept through the tries ends when another server is tried.
    if (m_station.state().mode() == StationMode::None &&
        (address != m_client.address || port != m_client.port))
        m_writer.close();
    m_client = LogSession{LogSession::Role::Client, address, port};
}

void TableLog::leaving() {
    m_notices->disconnectRequested();
    // Between tries no mode ends to close the file kept for them.
    if (m_station.state().mode() == StationMode::None)
        m_writer.close();
}

void TableLog::connectFailed() {
    m_notices->connectFailed();
}

void TableLog::modeChanged(StationMode mode) {
    if (mode == StationMode::Client && !m_writer.isOpen())
        openFile(m_client);
}

void TableLog::chatLineAppended(const LogLine& line) {
    m_writer.append(line);
}

void TableLog::notice(std::string text) {
    m_station.state().appendNotice(std::move(text));
}

void TableLog::openFile(const LogSession& session) {
    if (m_folder)
        m_writer.open(*m_folder, session);
}

// The writer has stopped; the notice is told after the line being written, if any.
void TableLog::fileFailed(const std::string& text) {
    m_station.state().appendNotice(text);
    if (m_onFileFailure)
        m_onFileFailure(text);
}

void TableLog::ModeEndWatch::modeChanged(StationMode mode) {
    if (mode == StationMode::None && !m_station.isReconnecting())
        m_writer.close();
}

} // namespace tablelink
