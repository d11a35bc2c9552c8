/*
 * Writes outgoing messages to the server socket and parses decimal arguments strictly, so that a
 * number is either read whole or refused by an exception.
 */
#include "core/wire/message.h"

#include "core/base/station_error.h"
#include "core/wire/closed_message.h"

#include <charconv>

namespace tablelink {

void sendToServer(ClientSocket& socket, std::string_view command, std::string_view argument) {
    socket.write(encodeClosedMessage(command, argument));
}

int parseDecimal(const std::string& text) {
    std::string_view digits = text;
    const bool plus = digits.starts_with('+');
    if (plus)
        digits.remove_prefix(1);
    int value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // from_chars accepts a minus but no plus, hence the stripping above; without the last test
    // "+-5" would give -5. "12a" fails because ptr stops at the 'a'.
    if (digits.empty() || ec != std::errc() || ptr != end || (plus && digits.starts_with('-')))
        throw NotIntegerError(text);
    return value;
}

} // namespace tablelink
