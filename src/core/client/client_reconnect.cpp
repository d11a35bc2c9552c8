/*
 * Runs the tries as a small state machine around one pending timer. A loss sets the active flag,
 * tryLater and tryFailed each put the next try on the timer, and connected or stop clears the
 * flag. Without the flag, the scheduling calls do nothing.
 */
#include "core/client/client_reconnect.h"

#include "core/state/station_state.h"

#include <utility>

namespace tablelink {

ClientReconnect::ClientReconnect(Timer& timer, StationState& state, std::function<void()> tryAgain)
    : m_timer(timer), m_state(state), m_tryAgain(std::move(tryAgain)) {}

ClientReconnect::~ClientReconnect() {
    stop();
}

void ClientReconnect::remember(const std::string& address, std::int32_t port) {
    stop();
    m_address = address;
    m_port = port;
    m_known = true;
}

bool ClientReconnect::connectionLost() {
    if (!m_enabled || !m_known)
        return false;
    m_active = true;
    return true;
}

void ClientReconnect::tryLater() {
    if (m_active)
        scheduleNext({});
}

void ClientReconnect::tryFailed() {
    if (m_active)
        scheduleNext("接続できませんでした。");
}

void ClientReconnect::connected() {
    if (m_active)
        m_state.appendNotice("再接続しました");
    m_active = false;
}

// Also run by remember and the destructor, so the state and timer must outlive this object. The
// notice appears only if tries were under way.
void ClientReconnect::stop() {
    if (m_pending != 0)
        m_timer.cancel(std::exchange(m_pending, 0));
    if (m_active)
        m_state.appendNotice("再接続をやめました");
    m_active = false;
    m_schedule.reset();
}

void ClientReconnect::scheduleNext(std::string_view before) {
    const auto delay = m_schedule.nextDelay();
    const int attempt = m_schedule.tries();
    m_state.appendNotice(std::string(before) + std::to_string(delay.count()) +
                         " 秒後に再接続します (" + std::to_string(attempt) + " 回目)");
    m_pending = m_timer.callAfter(delay, [this] {
        // Cleared before the call, since a try that fails at once may schedule the next, whose id
        // must not be overwritten.
        m_pending = 0;
        m_tryAgain();
    });
}

} // namespace tablelink
