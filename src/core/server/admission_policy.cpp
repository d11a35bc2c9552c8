/*
 * Counts connections and recent joins against the server's limits. A seat passes through admit(),
 * which counts it and starts its join deadline, then join(), which ends the deadline, and last
 * left(), which gives its place back. If the deadline fires first, the handler is told, and the
 * seat stays counted until left().
 */
#include "core/server/admission_policy.h"

#include "core/wire/peer_address.h"

#include <iterator>
#include <utility>

namespace tablelink {

AdmissionPolicy::AdmissionPolicy(const ServerLimits& limits, Timer& timer,
                                 JoinTimeoutHandler onJoinTimeout)
    : m_limits(limits), m_timer(timer), m_onJoinTimeout(std::move(onJoinTimeout)) {}

AdmissionPolicy::~AdmissionPolicy() {
    // The deadline callbacks hold `this`, so those pending must not outlive the policy.
    for (const auto& [seat, admitted] : m_connections)
        m_timer.cancel(admitted.joinDeadline);
}

Refusal AdmissionPolicy::admit(SeatId seat, std::string_view address) {
    // A limit of zero turns its check off, here and below. Both refusals return before anything is
    // counted or timed, so a refused seat needs no left().
    if (m_limits.maxConnections > 0 && m_connections.size() >= m_limits.maxConnections)
        return Refusal::TableFull;
    Admitted admitted;
    admitted.joinKey = addressKey(address);
    if (!isLoopbackAddress(address)) {
        admitted.addressKey = addressKey(address);
        const std::size_t from = connectionsFrom(address);
        if (m_limits.maxConnectionsPerAddress > 0 && from >= m_limits.maxConnectionsPerAddress)
            return Refusal::TooManyFromAddress;
        ++m_perAddress[admitted.addressKey];
    }
    if (m_limits.joinTimeout.count() > 0) {
        admitted.joinDeadline =
            m_timer.callAfter(m_limits.joinTimeout, [this, seat] { joinTimedOut(seat); });
    }
    m_connections.emplace(seat, std::move(admitted));
    return Refusal::None;
}

Refusal AdmissionPolicy::join(SeatId seat) {
    const auto it = m_connections.find(seat);
    if (it == m_connections.end())
        return Refusal::None;
    if (m_limits.joinsPerAddress > 0 && m_limits.joinWindow.count() > 0) {
        const auto now = m_timer.now();
        forgetOldJoins(now);
        // Taken after the old joins are forgotten, since that erases whole lists. A list created
        // here does not stay empty: the limit is above zero, so the first join is recorded.
        auto& times = m_joins[it->second.joinKey];
        // A refused join is not recorded and leaves the deadline running. With 3 joins per 10 s
        // and joins at 0, 2 and 4 s, a try at 9 s is refused; at 10 s the first has aged out and
        // the try passes.
        if (times.size() >= m_limits.joinsPerAddress)
            return Refusal::JoinsTooFast;
        times.push_back(now);
    }
    m_timer.cancel(std::exchange(it->second.joinDeadline, 0));
    return Refusal::None;
}

// Every address's list, so that addresses which stopped joining do not stay in memory.
void AdmissionPolicy::forgetOldJoins(std::chrono::milliseconds now) {
    for (auto it = m_joins.begin(); it != m_joins.end();) {
        auto& times = it->second;
        // Times are appended in order, so the first one still inside the window ends the search.
        while (!times.empty() && now - times.front() >= m_limits.joinWindow)
            times.pop_front();
        it = times.empty() ? m_joins.erase(it) : std::next(it);
    }
}

void AdmissionPolicy::left(SeatId seat) {
    const auto it = m_connections.find(seat);
    if (it == m_connections.end())
        return;
    m_timer.cancel(it->second.joinDeadline);
    if (!it->second.addressKey.empty()) {
        // The key is the one admit() counted, so the entry exists; it is erased at zero so that
        // the map holds only addresses with connections.
        const auto count = m_perAddress.find(it->second.addressKey);
        if (--count->second == 0)
            m_perAddress.erase(count);
    }
    m_connections.erase(it);
}

std::size_t AdmissionPolicy::connectionsFrom(std::string_view address) const {
    const auto it = m_perAddress.find(addressKey(address));
    return it == m_perAddress.end() ? 0 : it->second;
}

// Still counted until the server has closed it and calls left().
void AdmissionPolicy::joinTimedOut(SeatId seat) {
    const auto it = m_connections.find(seat);
    if (it == m_connections.end())
        return;
    // The timer has fired, so its id is cleared before the handler runs. The handler comes last
    // because it may call left(), which erases this entry.
    it->second.joinDeadline = 0;
    if (m_onJoinTimeout)
        m_onJoinTimeout(seat);
}

} // namespace tablelink
