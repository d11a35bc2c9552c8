#include "qtnet/qt_timer.h"

#include <QTimer>

#include <algorithm>

namespace tablelink {

QtTimer::QtTimer() {
    m_clock.start(); // QElapsedTimer is monotonic wherever the system offers it
}

QtTimer::~QtTimer() {
    for (const auto& [id, timer] : m_pending)
        delete timer;
}

std::chrono::milliseconds QtTimer::now() const {
    return std::chrono::milliseconds(m_clock.elapsed());
}

Timer::Id QtTimer::callAfter(std::chrono::milliseconds delay, Callback callback) {
    const Id id = ++m_lastId;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    // Coarse timers may fire up to 5 % early; a pause must never be shorter than asked.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [this, id, timer, callback = std::move(callback)] {
                         m_pending.erase(id);
                         // The timer is inside its own signal: it goes once the event loop is back.
                         timer->deleteLater();
                         callback();
                     });
    m_pending.emplace(id, timer);
    timer->start(std::max(delay, std::chrono::milliseconds{0}));
    return id;
}

void QtTimer::cancel(Id id) {
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    delete it->second;
    m_pending.erase(it);
}

} // namespace tablelink
