#pragma once
// What the table said, kept at the serving station for the tablelink stations that join late (the
// lines everyone read) and for those that come back after a drop (every line they may read since
// they left). Each line keeps who may read it, as the server sent it. Bounded like the chat log,
// the oldest lines going first: at most MaxLines lines and MaxBytes bytes of text, so that a flood
// of long lines costs no more than a flood of short ones.

#include "core/base/seat_id.h"
#include "core/base/shared_text.h"
#include "core/dice/dice_audience.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tablelink {

class TableHistory {
public:
    static constexpr std::size_t MaxLines = 2'000;
    static constexpr std::size_t MaxBytes = 4 * 1024 * 1024;

    // Lines are numbered from 0 in the order they were said; a number is never given again.
    using Number = std::uint64_t;

    // A line as kept: its text, and the Tablelink messages that went before it to the tablelink
    // stations that offered them (a secret roll's commitment, core/wire/roll_commitment.h).
    struct Said {
        SharedText text; // the serving station's chat log holds the same bytes
        std::string note;
        bool operator==(const Said&) const = default;
    };

    // `note`'s bytes count with the text's.
    void add(SharedText text, DiceAudience audience, std::string note = {});
    // The number of the next line to be said.
    Number next() const { return m_next; }
    // The lines before `before` that everyone read, oldest first.
    std::vector<Said> publicBefore(Number before) const;
    // The lines from `from` on that the seat `away` may read, oldest first, but for those from
    // `rejoined` on that reached `present`, the station's seat since it came back, as it read
    // them as they were said.
    std::vector<Said> missedBy(SeatId away, Number from, SeatId present, Number rejoined) const;
    void clear();

    std::size_t lineCount() const { return m_lines.size(); }
    std::size_t bytes() const { return m_bytes; }

private:
    struct Line {
        Number number;
        Said said;
        DiceAudience audience;
        std::size_t bytes() const { return said.text.size() + said.note.size(); }
    };

    std::deque<Line> m_lines;
    Number m_next = 0;
    std::size_t m_bytes = 0;
};

} // namespace tablelink
