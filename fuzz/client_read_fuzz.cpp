// Feeds the client's read handling with arbitrary chunks, as any server could send them, and
// checks the state after each one.

#include "fuzz_support.h"

using namespace tablelink;
using namespace tablelink::fakes;
using namespace tablelink::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedStation fuzzed;
    FakeClientSocket& client = fuzzed.client;
    ManualTimer& timer = fuzzed.timer;
    Station& station = fuzzed.station;
    station.openClient("127.0.0.1", 2000);
    client.raiseConnect();

    ByteReader input(data, size);
    while (!input.done()) {
        const std::uint8_t op = input.byte();
        // The low four bits pick the step, and for a read the whole byte is also the chunk length:
        // 35 % 16 is 3, so 35 bytes are delivered, or fewer at the end of the input.
        if (op % 16 == 0)
            station.sendChatLine("x");
        else if (op % 16 == 1)
            timer.advance(MessageFramer::IdleFlushDelay);
        else if (op % 16 == 2)
            timer.advance(MessageFramer::ClosedPeerIdleDelay);
        else
            station.clientRead(input.chunk(op));
        const StationState& state = station.state();
        require(state.mode() == StationMode::Client);
        // Server row seats belong to server mode, so no received bytes may create one here.
        require(station.serverRowSeats().empty());
        checkGmIndex(state);
    }
    // Leaving must empty the user list, whatever the chunks put there.
    station.leave();
    require(station.state().mode() == StationMode::None && station.state().userList().empty());
    return 0;
}
