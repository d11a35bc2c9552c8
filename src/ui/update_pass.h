#pragma once
// Runs a window's update pass each time the program's event queue runs empty, before the program
// waits for the next event, while the window is visible and enabled and no modal window is open.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tablelink {

class UpdatePass : public QObject {
    Q_OBJECT
public:
    UpdatePass(QWidget& window, std::function<void()> pass);

private:
    void queueRanEmpty();

    QPointer<QWidget> m_window;
    std::function<void()> m_pass;
};

} // namespace tablelink
