#pragma once
// The core's timer over Qt's event loop, for the thread that creates it.

#include "core/base/timer.h"

#include <QElapsedTimer>

#include <unordered_map>

class QTimer;

namespace tablelink {

class QtTimer : public Timer {
public:
    QtTimer();
    ~QtTimer() override;
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

    std::chrono::milliseconds now() const override;
    Id callAfter(std::chrono::milliseconds delay, Callback callback) override;
    void cancel(Id id) override;

private:
    QElapsedTimer m_clock;
    Id m_lastId = 0;
    std::unordered_map<Id, QTimer*> m_pending;
};

} // namespace tablelink
