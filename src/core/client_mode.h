#pragma once
// The client's handlers: it announces its user, mirrors what the server announces, and passes
// its user's chat lines and name changes to the server.

#include "core/message.h"
#include "core/mode_handler.h"
#include "core/read_assembler.h"
#include "core/sockets.h"
#include "core/user_notices.h"

namespace tablelink {

class StationState;

class ClientMode final : public ModeHandler {
public:
    ClientMode(StationState& state, ClientSocket& socket, UserNotices& notices);

    void onConnected();
    void onRead(std::string_view bytes);
    void onDisconnected();
    void onConnectFailed();

    void sendChatLine(const std::string& line) override;
    void announceOwnName() override;
    void leave() override;

private:
    void handleMessage(const Message& message);
    void disconnectRow(const std::string& argument);

    StationState& m_state;
    ClientSocket& m_socket;
    UserNotices& m_notices;
    ReadAssembler m_reader;
};

} // namespace tablelink
