#include "core/station.h"

#include "core/station_error.h"

namespace tablelink {

namespace {
StationError socketError(const SocketFailure& failure) {
    return StationError(socketErrorText(failure.description, failure.number, failure.api));
}
} // namespace

Station::Station(ServerSocket& server, ClientSocket& client, Pause& pause, UserNotices& notices)
    : m_server(server), m_client(client), m_notices(notices),
      m_serverMode(m_state, server, pause, notices), m_clientMode(m_state, client, notices) {
    m_server.setEvents(this);
    m_client.setEvents(this);
}

Station::~Station() {
    m_server.setEvents(nullptr);
    m_client.setEvents(nullptr);
}

void Station::openServer(std::int32_t port) {
    reported([&] {
        // Only the latest opening counts: a client attempt still pending is given up.
        if (!m_client.isActive())
            m_client.close();
        m_server.open(port);
    });
}

void Station::openClient(const std::string& address, std::int32_t port) {
    reported([&] { m_client.open(address, port); });
}

bool Station::Edit1KeyPress(const std::string& typed) {
    const std::string line = m_state.ownUserName() + " : " + typed;
    bool sent = false;
    reported([&] {
        if (m_state.mode() == StationMode::Server)
            m_serverMode.Edit1KeyPress(line);
        else if (m_state.mode() == StationMode::Client)
            m_clientMode.Edit1KeyPress(line);
        else
            return;
        sent = true;
    });
    return sent;
}

void Station::setOwnUserName(std::string name) {
    m_state.setOwnUserName(std::move(name));
}

void Station::E_UsrNExit() {
    reported([&] {
        if (m_state.mode() == StationMode::Server)
            m_serverMode.E_UsrNExit();
        else if (m_state.mode() == StationMode::Client)
            m_clientMode.E_UsrNExit();
    });
}

void Station::C_GMSelect(int row) {
    reported([&] {
        if (m_state.mode() != StationMode::Server)
            return;
        if (row < 0 || row >= m_state.userList().size())
            throw IndexError(row);
        m_serverMode.C_GMSelect(row);
    });
}

void Station::DisconnectExecute() {
    reported([&] {
        if (m_state.mode() == StationMode::Server)
            m_serverMode.DisconnectExecute();
        else if (m_state.mode() == StationMode::Client)
            m_clientMode.DisconnectExecute();
    });
}

void Station::PlayModeExecute() {
    m_state.setGmScreenRequested(!m_state.gmScreenRequested());
}

void Station::gmScreenClosed() {
    m_state.setGmScreenRequested(false);
}

void Station::serverListen() {
    reported([&] { m_serverMode.ServerSocketListen(); });
}

void Station::serverClientRead(Connection& connection, std::string_view bytes) {
    reported([&] { m_serverMode.ServerSocketClientRead(connection, bytes); });
}

void Station::serverReadsHandled() {
    reported([&] { m_serverMode.ServerSocketReadsHandled(); });
}

void Station::serverClientDisconnect(Connection& connection) {
    reported([&] { m_serverMode.ServerSocketClientDisconnect(connection); });
}

void Station::serverClientFailed(Connection& connection, const SocketFailure& failure) {
    reported([&] {
        m_serverMode.ServerSocketClientDisconnect(connection);
        throw socketError(failure);
    });
}

void Station::clientConnect() {
    reported([&] { m_clientMode.ClientSocketConnect(); });
}

void Station::clientRead(std::string_view bytes) {
    reported([&] { m_clientMode.ClientSocketRead(bytes); });
}

void Station::clientDisconnect() {
    reported([&] { m_clientMode.ClientSocketDisconnect(); });
}

void Station::clientConnectFailed() {
    m_clientMode.ClientSocketConnectError();
}

void Station::clientFailed(const SocketFailure& failure) {
    reported([&] { throw socketError(failure); });
}

} // namespace tablelink
