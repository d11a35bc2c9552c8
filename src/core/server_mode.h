#pragma once
// The server's handlers: it registers joining clients under names that identify them, relays
// every participant's chat line to every connection under its row's name, announces the
// participant list and the game master, and handles departures. Of what connections send it
// takes only AddUser, ReNameUser and Message; anything else is ignored.

#include "core/dice_table.h"
#include "core/message.h"
#include "core/message_framer.h"
#include "core/mode_handler.h"
#include "core/pause.h"
#include "core/sockets.h"
#include "core/system_dice_source.h"
#include "core/timer.h"
#include "core/user_notices.h"

#include <map>
#include <string>
#include <vector>

namespace tablelink {

class StationState;

class ServerMode final : public ModeHandler {
public:
    ServerMode(StationState& state, ServerSocket& socket, Pause& pause, Timer& timer,
               UserNotices& notices);
    ~ServerMode() override;
    ServerMode(const ServerMode&) = delete;
    ServerMode& operator=(const ServerMode&) = delete;

    void onListening();
    void onClientRead(Connection& connection, std::string_view bytes);
    void onClientGone(Connection& connection);
    void onReadsHandled();

    void pickGameMaster(int row);
    void setDiceSource(DiceSource& source) { m_dice.setSource(source); }
    void sendChatLine(const std::string& line) override;
    void announceOwnName() override;
    void leave() override;

private:
    // What the server knows of one connection besides its row.
    struct Peer {
        MessageFramer framer{MessageFramer::Commands::Protocol};
        Timer::Id idleFlush = 0;
        // The name it last declared; its chat lines begin with it.
        std::string declaredName;
    };

    void handleMessages(Connection& connection, Peer& peer,
                        const std::vector<FramedMessage>& messages);
    void handleMessage(Connection& connection, Peer& peer, const FramedMessage& message);
    void armIdleFlush(Connection& connection, Peer& peer);
    void idleFlush(Connection* connection);
    void addUser(Connection& connection, Peer& peer, const std::string& name);
    void renameUser(Connection& connection, Peer& peer, const std::string& name);
    void relay(Connection& connection, const Peer& peer, const std::string& line);
    bool renameRow(int row, std::string_view declared);
    void sendRelayed();
    void sendToAll(std::string_view command, std::string_view argument);
    void rollFor(int row, std::string_view line);
    void sendDiceLine(const DiceTableLine& line);
    int rowOf(const Connection& connection) const;
    std::vector<std::string> otherNames(int row) const;

    StationState& m_state;
    ServerSocket& m_socket;
    Pause& m_pause;
    Timer& m_timer;
    UserNotices& m_notices;
    std::map<Connection*, Peer> m_peers;
    // Chat lines relayed from the reads that were waiting together leave in one write per
    // connection; the bytes are the same as line by line, since every message is closed. A busy
    // table costs one system call per connection and burst instead of one per line.
    std::string m_relayed;
    SystemDiceSource m_systemDice;
    DiceTable m_dice{m_systemDice};
};

} // namespace tablelink
