// Feeds the server's read handling with arbitrary chunks from several connections, mixed with
// joins, departures and the server user's own operations, and checks the state after each step.

#include "read_path_fakes.h"

using namespace tablelink;
using namespace tablelink::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ListServerSocket server;
    CountingClientSocket client;
    FreePause pause;
    SilentNotices notices;
    Station station(server, client, pause, notices);
    station.openServer(0);
    server.accept();

    ByteReader input(data, size);
    while (!input.done()) {
        const std::uint8_t op = input.byte();
        const std::size_t which = server.size() == 0 ? 0 : input.byte() % server.size();
        switch (op % 9) {
        case 0:
            if (server.size() < 16)
                server.accept();
            break;
        case 1:
            if (server.size() > 0)
                server.drop(which);
            break;
        case 2:
            station.pickGameMaster(static_cast<int>(input.byte() % 8) - 1);
            break;
        case 3:
            station.sendChatLine(std::string(input.chunk(input.byte() % 16)));
            break;
        case 4:
            station.setOwnUserName(std::string(input.chunk(input.byte() % 8)));
            station.announceOwnName();
            break;
        case 5:
            station.serverReadsHandled();
            break;
        default:
            if (server.size() > 0)
                station.serverClientRead(server.at(which), input.chunk(input.byte() * 4u));
            break;
        }
        const StationState& state = station.state();
        require(state.mode() == StationMode::Server);
        require(state.socketList().size() == static_cast<std::size_t>(state.userList().size()));
        require(!state.socketList().empty() && state.socketList()[0].empty());
        checkGmIndex(state);
    }
    station.leave();
    require(station.state().userList().empty() && station.state().gmIndex() == -1);
    return 0;
}
