#pragma once
// A seat is one connection's place at the serving station, from its accept to its departure. Its
// id comes from a counter and is never given twice while the server socket lives, so that nothing
// kept about a departed connection (a secret roll's roller, a pending join timeout) can ever name
// a newcomer.

#include <cstdint>

namespace tablelink {

using SeatId = std::uint64_t;

// The serving station's own seat: row 0 and its own chat log. Connections count from 1.
inline constexpr SeatId kServerSeat = 0;

} // namespace tablelink
