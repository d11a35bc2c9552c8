/*
 * Runs a handler when focus passes from the field straight to another widget of its window, until
 * this object is destroyed.
 */
#include "ui/focus_leave_watch.h"

#include <QApplication>
#include <QWidget>

namespace tablelink {

FocusLeaveWatch::FocusLeaveWatch(QWidget& field, std::function<void()> left) {
    m_connection =
        QObject::connect(qApp, &QApplication::focusChanged, &field,
                         [&field, left = std::move(left)](QWidget* old, QWidget* now) {
                             // Qt reports null when no widget takes the focus, so that is tested
                             // before now->window().
                             if (old == &field && now != nullptr && now->window() == field.window())
                                 left();
                         });
}

FocusLeaveWatch::~FocusLeaveWatch() {
    QObject::disconnect(m_connection);
}

} // namespace tablelink
