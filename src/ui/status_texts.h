#pragma once
// The texts of the main window's status panels, as the sources write them; the window shows them
// translated (context "tablelink::MainWindow").

#include <QtGlobal>

#include <array>
#include <string_view>

namespace tablelink {

// Panel 0: mode none, client, server.
inline constexpr std::array<std::string_view, 3> kStatusTexts = {
    QT_TRANSLATE_NOOP("tablelink::MainWindow", "Disconnect"),
    QT_TRANSLATE_NOOP("tablelink::MainWindow", "Client Mode"),
    QT_TRANSLATE_NOOP("tablelink::MainWindow", "Server Mode")};
// Panel 0 while a client tries its server again by itself.
inline constexpr std::string_view kReconnectingText =
    QT_TRANSLATE_NOOP("tablelink::MainWindow", "Reconnecting…");
// Panel 1: without and with the game master's rights.
inline constexpr std::array<std::string_view, 2> kModeTexts = {
    QT_TRANSLATE_NOOP("tablelink::MainWindow", "Player Mode"),
    QT_TRANSLATE_NOOP("tablelink::MainWindow", "GameMaster Mode")};

} // namespace tablelink
