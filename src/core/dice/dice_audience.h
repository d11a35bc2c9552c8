#pragma once
// Who receives a line the dice table writes, named by seats: a connection's handle text, or
// kServerSeat, the serving station's own chat log. The server asks for its own log and for each
// of its connections in turn.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tablelink {

inline constexpr std::string_view kServerSeat = "";

class DiceAudience {
public:
    static DiceAudience everyone() { return DiceAudience(false, {}); }
    static DiceAudience only(std::vector<std::string> seats) {
        return DiceAudience(true, std::move(seats));
    }
    static DiceAudience allBut(std::vector<std::string> seats) {
        return DiceAudience(false, std::move(seats));
    }

    bool includes(std::string_view seat) const;
    bool operator==(const DiceAudience&) const = default;

private:
    DiceAudience(bool listedOnly, std::vector<std::string> seats)
        : m_listedOnly(listedOnly), m_seats(std::move(seats)) {}

    bool m_listedOnly; // true: the seats listed; false: every seat but them
    std::vector<std::string> m_seats;
};

} // namespace tablelink
