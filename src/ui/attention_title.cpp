#include "ui/attention_title.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace tablelink {

AttentionTitle::AttentionTitle(QWidget& window)
    : QObject(&window), m_window(window), m_title(window.windowTitle()) {
    window.installEventFilter(this);
}

void AttentionTitle::lineArrived() {
    if (m_window.isActiveWindow())
        return;
    ++m_unread;
    showTitle();
    QApplication::alert(&m_window);
}

bool AttentionTitle::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::ActivationChange &&
        m_window.isActiveWindow() && m_unread > 0) {
        m_unread = 0;
        showTitle();
    }
    return QObject::eventFilter(watched, event);
}

void AttentionTitle::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    showTitle();
}

void AttentionTitle::showTitle() {
    m_window.setWindowTitle(m_unread > 0 ? QStringLiteral("(%1) %2").arg(m_unread).arg(m_title)
                                         : m_title);
}

} // namespace tablelink
