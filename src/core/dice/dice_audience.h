#pragma once
// Who receives a line the dice table writes, named by seats: a connection's seat, or
// kServerSeat, the serving station's own chat log. The server asks for its own log and for each
// of its connections in turn.

#include "core/base/seat_id.h"

#include <utility>
#include <vector>

namespace tablelink {

class DiceAudience {
public:
    static DiceAudience everyone() { return DiceAudience(false, {}); }
    static DiceAudience only(std::vector<SeatId> seats) {
        return DiceAudience(true, std::move(seats));
    }
    static DiceAudience allBut(std::vector<SeatId> seats) {
        return DiceAudience(false, std::move(seats));
    }

    bool includes(SeatId seat) const;
    bool isEveryone() const { return !m_listedOnly && m_seats.empty(); }
    // The few who see a secret result, as against everyone but them.
    bool isListedOnly() const { return m_listedOnly; }
    const std::vector<SeatId>& seats() const { return m_seats; }
    bool operator==(const DiceAudience&) const = default;

private:
    DiceAudience(bool listedOnly, std::vector<SeatId> seats)
        : m_listedOnly(listedOnly), m_seats(std::move(seats)) {}

    bool m_listedOnly; // true: the seats listed; false: every seat but them
    std::vector<SeatId> m_seats;
};

} // namespace tablelink
