/*
 * Tests a seat against one list that names either the receivers or the excluded.
 */
#include "core/dice/dice_audience.h"

#include <algorithm>

namespace tablelink {

bool DiceAudience::includes(SeatId seat) const {
    const bool listed = std::find(m_seats.begin(), m_seats.end(), seat) != m_seats.end();
    return listed == m_listedOnly;
}

} // namespace tablelink
