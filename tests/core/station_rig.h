#pragma once
// One station over the test doubles, on one thread, without sleeping: the doubles record what it
// writes, waits and shows, in one timeline, and let the test raise any socket event.

#include "core/station.h"
#include "core/wire/closed_message.h"
#include "core/wire/message.h"
#include "doubles/fake_client_socket.h"
#include "doubles/fake_connection.h"
#include "doubles/fake_proof_hmac.h"
#include "doubles/fake_server_socket.h"
#include "doubles/manual_timer.h"
#include "doubles/recording_alerts.h"
#include "doubles/timeline.h"

#include <string>
#include <string_view>
#include <vector>

namespace tablelink::fakes {

struct StationRig {
    Timeline timeline;
    ManualTimer timer;
    FakeServerSocket server{timeline, &timer};
    FakeClientSocket client{timeline, &timer};
    RecordingAlerts alerts;
    FakeProofHmac hmac;
    Station station{server, client, timer, alerts};

    StationRig() { station.setProofHmac(hmac); }

    StationState& state() { return station.state(); }
    const std::vector<std::string>& userList() const { return station.state().userList().rows(); }
    // The seat of each row by its connection's label; "" for the own station's row 0.
    std::vector<std::string> rowSeats() const {
        std::vector<std::string> labels;
        for (const SeatId seat : station.serverRowSeats())
            labels.push_back(server.labelOf(seat));
        return labels;
    }
    // A connection that has sent "AddUser" with `name`; what that caused is forgotten.
    FakeConnection& join(std::string label, std::string_view name) {
        FakeConnection& connection = server.accept(std::move(label));
        server.deliver(connection, "AddUser,\"" + std::string(name) + "\"");
        timer.advance(kSendPause);
        timeline.events.clear();
        return connection;
    }
    // The server's pause after a message runs out on every connection; marked "pause 100" in
    // the timeline, so that a test reads which writes the gap falls between.
    void letPausesEnd() {
        Timeline::add(&timeline, "pause " + std::to_string(kSendPause.count()));
        timer.advance(kSendPause);
    }
};

// The bytes of these chat lines, as a connection receives them.
inline std::string chatBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines)
        bytes += encodeClosedMessage(command::Message, line);
    return bytes;
}

} // namespace tablelink::fakes
