#pragma once
// A message is the comma text of two rows, a command and an argument, with no framing around it;
// a station writes it in the closed form of core/closed_message.h.

#include "core/wire/sockets.h"

#include <string>
#include <string_view>

namespace tablelink {

namespace command {
inline constexpr std::string_view AddUser = "AddUser";
inline constexpr std::string_view ReNameUser = "ReNameUser";
inline constexpr std::string_view Message = "Message";
inline constexpr std::string_view UserList = "UserList";
inline constexpr std::string_view GMUser = "GMUser";
inline constexpr std::string_view GMMode = "GMMode";
inline constexpr std::string_view Disconnect = "Disconnect";
} // namespace command

// Written to the connections as they stand, not through the encoding; they decode to the same
// two rows as the encoded forms.
inline constexpr std::string_view kGmModeTrueRaw = "GMMode, True";
inline constexpr std::string_view kGmModeFalseRaw = "GMMode, False";

// Client mode: one write of the closed message to the connection to the server.
void sendToServer(ClientSocket& socket, std::string_view command, std::string_view argument);
// Decimal text as the server writes it; anything else ends the handler with NotIntegerError.
int parseDecimal(const std::string& text);

} // namespace tablelink
