#pragma once
// The game systems a table can play, and the texts that tell a table which one it plays.

#include "core/dice/game_system.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tablelink {

// In the order a station offers them.
std::span<const GameSystem* const> gameSystems();
// None for an id no system has; ids are matched as written ("Cthulhu7th").
const GameSystem* findGameSystem(std::string_view id);

// "ゲームシステム: クトゥルフ神話TRPG (Cthulhu)", or "ゲームシステム: なし" for none: what the
// serving station tells the table after "DiceBot : ".
std::string gameSystemAnnouncement(const GameSystem* system);
// The system a DiceBot line announces: none when the line is no announcement, a null pointer
// inside when it announces that the table has none.
std::optional<const GameSystem*> announcedGameSystem(std::string_view line);

// What "help" shows at a table without a system.
std::string_view generalDiceHelp();
// True for "help" or "ヘルプ" alone (blanks around it aside, in any case, full-width too).
bool isHelpRequest(std::string_view typed);

} // namespace tablelink
