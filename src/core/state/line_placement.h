#pragma once
// Where a chat line of the table belongs at a station: its tab, from the "[TAB] " its text begins
// with, and whether it is a whisper, from the "@NAME " that follows. A line of the dice carries
// the prefixes of the line it answers after "DiceBot : ".

#include "core/state/table_tabs.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

struct LinePlacement {
    std::size_t tab = 0;
    bool whisper = false;
    std::string whisperTo;     // the name as the line gives it: a row's name, or "GM"
    std::size_t bodyStart = 0; // where the words after both prefixes begin, in the whole line
};

LinePlacement placeChatLine(std::string_view line, const TableTabs& tabs,
                            const std::vector<std::string>& rows, int gmRow);

} // namespace tablelink
