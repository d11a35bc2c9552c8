#pragma once
// The dice of one running table, on the serving station: it rolls the dice commands of the chat
// lines it is given, keeps the secret results until the table ends, and says which seat receives
// which line. Secret results live in memory only.

#include "core/dice/dice_audience.h"
#include "core/dice/dice_source.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

// One chat line for the seats of its audience; `text` is the whole line, "DiceBot : …".
struct DiceTableLine {
    std::string text;
    DiceAudience audience;
    bool operator==(const DiceTableLine&) const = default;
};

// Who typed a line: the seat it came from and the name of its row.
struct DiceSpeaker {
    SeatId seat = kServerSeat;
    std::string name;
};

// The secret results kept for revealing: the oldest are forgotten past this many, so that a
// table rolling in secret for days holds a bounded amount.
inline constexpr std::size_t kKeptSecretResults = 1000;

class DiceTable {
public:
    explicit DiceTable(DiceSource& source);

    // Where the next dice come from: a fixed sequence in tests.
    void setSource(DiceSource& source) { m_source = &source; }

    // The lines that `typed` (the text after "NAME : ") gives, none when it is no dice command
    // and no OPEN#n. `gameMasterSeat` is the seat of the current game master.
    std::vector<DiceTableLine> take(const DiceSpeaker& speaker, std::string_view typed,
                                    SeatId gameMasterSeat);
    // A seat that left can no longer reveal its rolls.
    void seatLeft(SeatId seat);
    // The table ended: its secret results are gone, and the numbers start again.
    void clear();

private:
    struct SecretResult {
        int number = 0;
        std::optional<SeatId> rollerSeat; // none once the roller left
        std::string rollerName;
        std::vector<std::string> lines; // result texts, without a tag
    };

    std::vector<DiceTableLine> roll(const DiceSpeaker& speaker, std::string_view typed,
                                    SeatId gameMasterSeat);
    std::vector<DiceTableLine> reveal(const DiceSpeaker& speaker, int number,
                                      SeatId gameMasterSeat);
    const SecretResult* find(int number) const;

    DiceSource* m_source;
    std::deque<SecretResult> m_secrets;
    int m_lastNumber = 0;
};

} // namespace tablelink
