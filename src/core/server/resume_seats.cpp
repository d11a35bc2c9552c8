#include "core/server/resume_seats.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tablelink {

void ResumeSeats::left(Away away) {
    forgetExpired(away.leftAt);
    m_away.push_back(std::move(away));
}

std::optional<ResumeSeats::Away> ResumeSeats::take(std::string_view token, std::string_view address,
                                                   std::chrono::milliseconds now) {
    forgetExpired(now);
    const auto it = std::find_if(m_away.begin(), m_away.end(), [&](const Away& away) {
        return !token.empty() && away.token == token;
    });
    if (it == m_away.end() || it->address != address)
        return std::nullopt;
    Away away = std::move(*it);
    m_away.erase(it);
    return away;
}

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

const ResumeSeats::Away* ResumeSeats::named(std::string_view name) const {
    const auto it = std::find_if(m_away.begin(), m_away.end(),
                                 [&](const Away& away) { return away.name == name; });
    return it == m_away.end() ? nullptr : &*it;
}

void ResumeSeats::forgetExpired(std::chrono::milliseconds now) {
    std::erase_if(m_away, [&](const Away& away) { return now - away.leftAt >= KeptFor; });
}

std::string newResumeToken() {
    std::array<unsigned char, 16> bytes{};
    ::arc4random_buf(bytes.data(), bytes.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : bytes) {
        token += kHex[byte >> 4];
        token += kHex[byte & 0x0F];
    }
    return token;
}

} // namespace tablelink
