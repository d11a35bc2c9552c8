#pragma once
// The "ログ" menu: saving the log, the time before each line and whether the log is written to a
// file. It only tells what the user chose; the main window and the program act on it.

#include <QMenu>

#include "core/base/local_time.h"

class QAction;

namespace tablelink {

class LogMenu : public QMenu {
    Q_OBJECT
public:
    explicit LogMenu(QWidget* parent = nullptr);

    // Marks the current choices without telling them again.
    void showTimeStampStyle(TimeStampStyle style);
    void showLogFile(bool on);

signals:
    void saveRequested();
    void timeStampStyleChosen(TimeStampStyle style);
    void logFileChosen(bool on);

private:
    QAction* m_times[3] = {};
    QAction* m_logFile = nullptr;
};

} // namespace tablelink
