#pragma once
// The read-path fuzzers' input and checks; the station runs over the tests' doubles.

#include "core/station.h"
#include "doubles/fake_client_socket.h"
#include "doubles/fake_server_socket.h"
#include "doubles/manual_timer.h"
#include "doubles/recording_alerts.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tablelink::fuzz {

// Hands out the fuzzer's bytes as small numbers and chunks.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_pos >= m_size; }
    std::uint8_t byte() { return done() ? 0 : m_data[m_pos++]; }
    std::string_view chunk(std::size_t length) {
        length = std::min(length, m_size - m_pos);
        std::string_view text(reinterpret_cast<const char*>(m_data + m_pos), length);
        m_pos += length;
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// One station over the doubles, as both fuzzers drive it.
struct FuzzedStation {
    fakes::FakeServerSocket server;
    fakes::FakeClientSocket client;
    fakes::RecordingAlerts alerts;
    fakes::ManualTimer timer;
    Station station{server, client, timer, alerts};
};

inline void require(bool condition) {
    if (!condition)
        std::abort();
}

inline void checkGmIndex(const StationState& state) {
    require(state.gmIndex() >= -1 && state.gmIndex() < state.userList().size());
}

} // namespace tablelink::fuzz
