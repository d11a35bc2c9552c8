/*
 * Holds back deleteLater() while events are running: leave() counts one nesting level down and
 * releases the retired objects at zero.
 */
#include "qtnet/deferred_deletion.h"

#include <utility>

namespace tablelink {

void DeferredDeletion::retire(QObject* object) {
    if (m_depth > 0)
        m_retired.push_back(object);
    else
        object->deleteLater();
}

void DeferredDeletion::leave() {
    if (--m_depth > 0)
        return;
    for (QObject* object : std::exchange(m_retired, {}))
        object->deleteLater();
}

} // namespace tablelink
