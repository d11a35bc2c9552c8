#pragma once
// The texts of the main window's status panels.

#include <array>
#include <string_view>

namespace tablelink {

// Panel 0: mode none, client, server.
inline constexpr std::array<std::string_view, 3> kStatusTexts = {"Disconnect", "Client Mode",
                                                                 "Server Mode"};
// Panel 0 while a client tries its server again by itself.
inline constexpr std::string_view kReconnectingText = "再接続中…";
// Panel 1: without and with the game master's rights.
inline constexpr std::array<std::string_view, 2> kModeTexts = {"Player Mode", "GameMaster Mode"};

} // namespace tablelink
