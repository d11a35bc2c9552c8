#pragma once
// The server's handlers: it registers joining clients, relays every chat line to every
// connection, announces the participant list and the game master, and handles departures.

#include "core/message.h"
#include "core/mode_handler.h"
#include "core/pause.h"
#include "core/read_assembler.h"
#include "core/sockets.h"
#include "core/user_notices.h"

#include <map>
#include <string>

namespace tablelink {

class StationState;

class ServerMode final : public ModeHandler {
public:
    ServerMode(StationState& state, ServerSocket& socket, Pause& pause, UserNotices& notices);

    void onListening();
    void onClientRead(Connection& connection, std::string_view bytes);
    void onClientGone(Connection& connection);
    void onReadsHandled();

    void pickGameMaster(int row);
    void sendChatLine(const std::string& line) override;
    void announceOwnName() override;
    void leave() override;

private:
    void handleMessage(Connection& connection, const Message& message);
    void addUser(Connection& connection, const std::string& name);
    void renameUser(Connection& connection, const std::string& name);
    void relay(Connection& connection, const Message& message);
    void sendRelayed();
    void sendToAll(std::string_view command, std::string_view argument);
    int rowOf(const Connection& connection) const;

    StationState& m_state;
    ServerSocket& m_socket;
    Pause& m_pause;
    UserNotices& m_notices;
    std::map<const Connection*, ReadAssembler> m_readers;
    // Chat lines relayed from the reads that were waiting together leave in one write per
    // connection. The bytes are the same as line by line: a relayed line names its sender
    // followed by " : ", so it is always quoted and none runs into the next. A busy table costs
    // one system call per connection and burst instead of one per line.
    std::string m_relayed;
};

} // namespace tablelink
