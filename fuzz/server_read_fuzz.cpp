// Feeds the server's read handling with arbitrary chunks from several connections, mixed with
// joins, departures and the server user's own operations, and checks the state after each step.

#include "fuzz_support.h"

using namespace tablelink;
using namespace tablelink::fakes;
using namespace tablelink::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedStation fuzzed;
    FakeServerSocket& server = fuzzed.server;
    ManualTimer& timer = fuzzed.timer;
    Station& station = fuzzed.station;
    station.openServer(0);
    int nextLabel = 5;
    server.accept(std::to_string(nextLabel++));

    ByteReader input(data, size);
    while (!input.done()) {
        const std::uint8_t op = input.byte();
        const std::size_t count = server.listedCount();
        // The index byte is consumed only when something is listed: with 3 connections a byte of 7
        // picks 7 % 3 = 1. With none, which is 0 and names no connection, so the cases below test
        // count before using it.
        const std::size_t which = count == 0 ? 0 : input.byte() % count;
        // Remainders 6 to 8 fall to the default, so reads get three of the nine values.
        switch (op % 9) {
        case 0:
            if (count < 16)
                server.accept(std::to_string(nextLabel++));
            break;
        case 1:
            if (count > 0)
                server.closeConnection(server.listed(which));
            break;
        case 2:
            // Gives -1 to 6, so both no row and rows past the end of a short user list are tried.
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
            timer.advance(input.byte() % 2 == 0 ? MessageFramer::IdleFlushDelay
                                                : MessageFramer::ClosedPeerIdleDelay);
            break;
        default:
            // The length byte is scaled to reach 1020 bytes, more than one byte could ask for;
            // chunk() cuts it to what is left.
            if (count > 0)
                station.serverClientRead(server.listed(which), input.chunk(input.byte() * 4u));
            break;
        }
        const StationState& state = station.state();
        require(state.mode() == StationMode::Server);
        const std::vector<SeatId>& seats = station.serverRowSeats();
        // Seats run parallel to the user list, one per row, and the server's own seat has to stay
        // at row 0 whoever joins or leaves.
        require(seats.size() == static_cast<std::size_t>(state.userList().size()));
        require(!seats.empty() && seats[0] == kServerSeat);
        checkGmIndex(state);
    }
    station.leave();
    require(station.state().userList().empty() && station.state().gmIndex() == -1);
    return 0;
}
