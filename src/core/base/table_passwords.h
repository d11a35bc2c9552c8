#pragma once
// The passwords a table may have, held in memory only: what a serving station asks of its
// newcomers, and what a joining station answers its server with.

#include <string>

namespace tablelink {

struct TablePasswords {
    // Who may join at all; empty: everyone.
    std::string table;
    // Who becomes the game master by proving it; empty: nobody that way.
    std::string gameMaster;

    bool operator==(const TablePasswords&) const = default;
};

} // namespace tablelink
