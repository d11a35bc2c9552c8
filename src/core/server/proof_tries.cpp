/*
 * Counts wrong proofs in a sliding window, with a queue of times per address, oldest first.
 * waitFor and wrong both drop expired times before using the queues, so the times passed in must
 * not run backwards.
 */
#include "core/server/proof_tries.h"

namespace tablelink {

std::optional<std::chrono::milliseconds> ProofTries::waitFor(const std::string& address,
                                                             std::chrono::milliseconds now) {
    forgetPast(now);
    const auto it = m_wrong.find(address);
    if (it == m_wrong.end() || it->second.size() < MaxWrong)
        return std::nullopt;
    // With five wrong tries, the oldest at 10 s, an address asking at 40 s waits 10 + 60 - 40 = 30
    // s.
    return it->second.front() + Window - now;
}

void ProofTries::wrong(const std::string& address, std::chrono::milliseconds now) {
    forgetPast(now);
    std::deque<std::chrono::milliseconds>& tries = m_wrong[address];
    tries.push_back(now);
    while (tries.size() > MaxWrong)
        tries.pop_front();
}

void ProofTries::forgetPast(std::chrono::milliseconds now) {
    for (auto it = m_wrong.begin(); it != m_wrong.end();) {
        std::deque<std::chrono::milliseconds>& tries = it->second;
        while (!tries.empty() && now - tries.front() >= Window)
            tries.pop_front();
        it = tries.empty() ? m_wrong.erase(it) : std::next(it);
    }
}

} // namespace tablelink
