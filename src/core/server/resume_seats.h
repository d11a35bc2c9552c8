#pragma once
// The seats of tablelink stations that dropped while the table goes on, kept for their return:
// each with its resume token, its row's name (kept from newcomers meanwhile), the address it came
// from and when it left. A token is good once, only from the address it was given to, for
// KeptFor after the drop, and never past the table.

#include "core/base/seat_id.h"
#include "core/server/table_history.h"
#include "core/wire/tablelink_message.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

class ResumeSeats {
public:
    static constexpr std::chrono::minutes KeptFor = kSeatKeptFor;

    struct Away {
        SeatId seat;
        std::string name;
        std::string address;
        std::string token;
        std::chrono::milliseconds leftAt;
        // The first line it did not receive.
        TableHistory::Number missedFrom;
        // It held the game master's role when it dropped, and nobody has been given the role
        // since: it takes the role back, and reads what it would have read as the game master.
        bool wasGameMaster = false;
    };

    void left(Away away);
    // The seat the token was given to, taken out for good; none for a token that is unknown, used,
    // past its time or presented from another address (that one stays for its own station).
    std::optional<Away> take(std::string_view token, std::string_view address,
                             std::chrono::milliseconds now);
    // The names kept for the seats still away; those past their time go first.
    std::vector<std::string> keptNames(std::chrono::milliseconds now);
    // The game master that dropped while nobody has been given the role since; none past its time.
    std::optional<SeatId> gameMasterAway(std::chrono::milliseconds now);
    // Somebody was given the game master's role: the one away comes back as a player.
    void forgetGameMaster();
    // The seat away under this name, if any.
    const Away* named(std::string_view name) const;
    // Whether the name is kept for a seat away that left from this address: a station there that
    // asks for it is likely that seat coming back. Those past their time go first.
    bool keptFor(std::string_view name, std::string_view address, std::chrono::milliseconds now);
    // In the order they left.
    const std::vector<Away>& seats() const { return m_away; }
    void clear() { m_away.clear(); }
    std::size_t size() const { return m_away.size(); }

private:
    void forgetExpired(std::chrono::milliseconds now);

    std::vector<Away> m_away;
};

// 128 random bits as 32 hexadecimal digits, from the operating system's random source.
std::string newResumeToken();

} // namespace tablelink
