#include "ui/update_pass.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

namespace tablelink {

UpdatePass::UpdatePass(QWidget& window, std::function<void()> pass)
    : QObject(&window), m_window(&window), m_pass(std::move(pass)) {
    connect(QAbstractEventDispatcher::instance(thread()), &QAbstractEventDispatcher::aboutToBlock,
            this, &UpdatePass::queueRanEmpty);
}

void UpdatePass::queueRanEmpty() {
    if (m_window == nullptr || !m_window->isVisible() || !m_window->isEnabled())
        return;
    // A modal window's own loop also runs empty; the window under it is not to be updated then.
    if (QApplication::activeModalWidget() != nullptr)
        return;
    m_pass();
}

} // namespace tablelink
