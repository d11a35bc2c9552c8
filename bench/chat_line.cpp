/*
 * Writes a sender, a sequence number and a send time into a chat line and reads them back from the
 * line the server relays. The parser eats its view from the front and gives up at the first piece
 * that does not fit.
 */
#include "chat_line.h"

#include <charconv>

namespace tablelink::bench {

std::string clientName(int id) {
    return "c" + std::to_string(id);
}

std::string formatChatLine(int sender, std::uint32_t seq, std::int64_t sentNs, std::size_t length) {
    std::string line =
        clientName(sender) + " : " + std::to_string(seq) + " " + std::to_string(sentNs) + " ";
    if (line.size() < length)
        line.append(length - line.size(), 'x');
    return line;
}

// Moves the view past the digits only on success.
template <typename T> static bool number(std::string_view& s, T& value) {
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr == s.data())
        return false;
    s.remove_prefix(static_cast<std::size_t>(ptr - s.data()));
    return true;
}

// When this returns false, the stamp may already hold the fields read before the mismatch.
bool parseChatLine(std::string_view s, ChatStamp& stamp) {
    if (!s.starts_with('c'))
        return false;
    s.remove_prefix(1);
    if (!number(s, stamp.sender) || !s.starts_with(" : "))
        return false;
    s.remove_prefix(3);
    if (!number(s, stamp.seq) || !s.starts_with(' '))
        return false;
    s.remove_prefix(1);
    return number(s, stamp.sentNs);
}

std::string stationMessage(std::string_view line) {
    std::string bytes = "Message,\"";
    bytes.append(line);
    bytes.push_back('"');
    return bytes;
}

} // namespace tablelink::bench
