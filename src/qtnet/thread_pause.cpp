/*
 * Sleeps for positive durations only; the unsigned cast would make a negative one enormous.
 */
#include "qtnet/thread_pause.h"

#include <QThread>

namespace tablelink {

void ThreadPause::wait(std::chrono::milliseconds duration) {
    if (duration.count() > 0)
        QThread::msleep(static_cast<unsigned long>(duration.count()));
}

} // namespace tablelink
