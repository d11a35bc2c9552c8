/*
 * Keeps the seats of dropped stations in the order they left, until they are taken back, expire or
 * are cleared. Expiry has no timer: the methods that are given a time drop old seats first, while
 * named and forgetGameMaster work on the list as it stands.
 */
#include "core/server/resume_seats.h"

#include "core/base/hex_text.h"

#include <algorithm>

namespace tablelink {

void ResumeSeats::left(Away away) {
    // Must come before the push, which moves away and its leftAt.
    forgetExpired(away.leftAt);
    m_away.push_back(std::move(away));
}

std::optional<ResumeSeats::Away> ResumeSeats::take(std::string_view token, std::string_view address,
                                                   std::chrono::milliseconds now) {
    forgetExpired(now);
    const auto it = std::find_if(m_away.begin(), m_away.end(), [&](const Away& away) {
        // An empty token matches nothing, so a station that presents none cannot pick up a seat
        // stored without one.
        return !token.empty() && away.token == token;
    });
    if (it == m_away.end() || it->address != address)
        return std::nullopt;
    Away away = std::move(*it);
    m_away.erase(it);
    return away;
}

// The names keep the order of seats(): ServerMode appends them to the rows and later finds the
// seat by the same index.
std::vector<std::string> ResumeSeats::keptNames(std::chrono::milliseconds now) {
    forgetExpired(now);
    std::vector<std::string> names;
    for (const Away& away : m_away)
        names.push_back(away.name);
    return names;
}

std::optional<SeatId> ResumeSeats::gameMasterAway(std::chrono::milliseconds now) {
    forgetExpired(now);
    const auto it = std::find_if(m_away.begin(), m_away.end(),
                                 [](const Away& away) { return away.wasGameMaster; });
    return it == m_away.end() ? std::nullopt : std::optional<SeatId>(it->seat);
}

void ResumeSeats::forgetGameMaster() {
    for (Away& away : m_away)
        away.wasGameMaster = false;
}

// The pointer leads into m_away, so it holds only until a seat is added, taken or expires. keptFor
// drops expired seats before asking here.
const ResumeSeats::Away* ResumeSeats::named(std::string_view name) const {
    const auto it = std::find_if(m_away.begin(), m_away.end(),
                                 [&](const Away& away) { return away.name == name; });
    return it == m_away.end() ? nullptr : &*it;
}

bool ResumeSeats::keptFor(std::string_view name, std::string_view address,
                          std::chrono::milliseconds now) {
    forgetExpired(now);
    const Away* away = named(name);
    return away != nullptr && away->address == address;
}

void ResumeSeats::forgetExpired(std::chrono::milliseconds now) {
    // A seat is gone at exactly KeptFor, not just after it.
    std::erase_if(m_away, [&](const Away& away) { return now - away.leftAt >= KeptFor; });
}

std::string newResumeToken() {
    return newRandomHex128();
}

} // namespace tablelink
