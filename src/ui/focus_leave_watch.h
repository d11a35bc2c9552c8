#pragma once
// Tells when the focus leaves a field for another widget of the same window; switching to
// another window, or the window going inactive, is not leaving the field.

#include <QMetaObject>

#include <functional>

class QWidget;

namespace tablelink {

class FocusLeaveWatch {
public:
    FocusLeaveWatch(QWidget& field, std::function<void()> left);
    // Stops watching at once: the window's focus still moves while its base class closes it, when
    // the handler can no longer be run. Hold the watch as a member of the window.
    ~FocusLeaveWatch();
    FocusLeaveWatch(const FocusLeaveWatch&) = delete;
    FocusLeaveWatch& operator=(const FocusLeaveWatch&) = delete;

private:
    QMetaObject::Connection m_connection;
};

} // namespace tablelink
