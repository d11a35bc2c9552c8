#pragma once
// A window that asks for attention when lines arrive while it is not active: the desktop's alert
// and the count of unread lines before its title, "(3) tablelink", until it is active again.

#include <QObject>
#include <QString>

class QWidget;

namespace tablelink {

class AttentionTitle : public QObject {
    Q_OBJECT
public:
    // The title is the window's own at this point.
    explicit AttentionTitle(QWidget& window);

    void lineArrived();
    // The title the count stands before, as the window's state changes.
    void setTitle(const QString& title);
    int unread() const { return m_unread; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTitle();

    QWidget& m_window;
    QString m_title;
    int m_unread = 0;
};

} // namespace tablelink
