#pragma once
// The "ログ" menu: saving the log, the time before each line, whether the log is written to a
// file and whether a line that calls on this station's user sounds. It only tells what the user
// chose; the main window and the program act on it.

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
    void showMentionSound(bool on);

signals:
    void saveRequested();
    void timeStampStyleChosen(TimeStampStyle style);
    void logFileChosen(bool on);
    void mentionSoundChosen(bool on);

private:
    QAction* m_times[3] = {};
    QAction* m_logFile = nullptr;
    QAction* m_mentionSound = nullptr;
};

} // namespace tablelink
