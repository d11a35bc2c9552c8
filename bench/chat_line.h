#pragma once
// The benchmark's chat line: "c17 : <seq> <send-ns> <padding>". The name is what the client
// joined with (the station relays a line only under its sender's own name); the send time is
// CLOCK_MONOTONIC, so one-way latency is measured within one process.

#include <cstdint>
#include <string>
#include <string_view>

namespace tablelink::bench {

struct ChatStamp {
    int sender = -1;
    std::uint32_t seq = 0;
    std::int64_t sentNs = 0;
};

std::string clientName(int id);
// A line of at least `length` bytes (padding with 'x'), without quotes or newlines.
std::string formatChatLine(int sender, std::uint32_t seq, std::int64_t sentNs, std::size_t length);
// False for lines that are not the benchmark's (sync lines, foreign text).
bool parseChatLine(std::string_view line, ChatStamp& stamp);

// The station's wire form of a chat message (the line holds blanks, so it is quoted; it holds
// no quotes to double).
std::string stationMessage(std::string_view line);

} // namespace tablelink::bench
