/*
 * Builds the log menu and passes each choice on as a signal, keeping no setting beyond the check
 * marks. The constructor wires the entries to QAction::triggered, which fires when the user
 * activates an entry but not on setChecked. The owner can therefore put a stored choice back
 * through the show methods without a signal returning to it.
 */
#include "ui/log_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>

namespace tablelink {

namespace {
// The order must match names, captions and m_times, which share its index.
constexpr TimeStampStyle kStyles[] = {TimeStampStyle::None, TimeStampStyle::Minutes,
                                      TimeStampStyle::Seconds};
} // namespace

LogMenu::LogMenu(QWidget* parent) : QMenu(tr("&Log"), parent) {
    setObjectName(QStringLiteral("LogMenu"));
    setFont(QApplication::font("QMenu"));
    QAction* save = addAction(tr("Save log…"), this, &LogMenu::saveRequested);
    save->setObjectName(QStringLiteral("SaveLog"));
    addSeparator();

    QMenu* times = addMenu(tr("Times of the lines"));
    times->setObjectName(QStringLiteral("LogTimes"));
    // Exclusive by default, so picking one entry unchecks the others.
    auto* group = new QActionGroup(this);
    const char* const names[] = {"LogTimesOff", "LogTimesMinutes", "LogTimesSeconds"};
    const QString captions[] = {tr("None"), tr("[hh:mm]"), tr("[hh:mm:ss]")};
    for (int i = 0; i < 3; ++i) {
        QAction* action = times->addAction(captions[i]);
        action->setObjectName(QString::fromLatin1(names[i]));
        action->setCheckable(true);
        group->addAction(action);
        // A copy for each pass, since the lambda runs after i is gone.
        const TimeStampStyle style = kStyles[i];
        connect(action, &QAction::triggered, this,
                [this, style] { emit timeStampStyleChosen(style); });
        m_times[i] = action;
    }

    m_logFile = addAction(tr("Write the log to a file (from the next connection)"));
    m_logFile->setObjectName(QStringLiteral("LogToFile"));
    m_logFile->setCheckable(true);
    // triggered carries the new check state, which becomes the signal's argument.
    connect(m_logFile, &QAction::triggered, this, &LogMenu::logFileChosen);

    m_mentionSound = addAction(tr("Sound when my name is called"));
    m_mentionSound->setObjectName(QStringLiteral("MentionSound"));
    m_mentionSound->setCheckable(true);
    connect(m_mentionSound, &QAction::triggered, this, &LogMenu::mentionSoundChosen);
}

void LogMenu::showMentionSound(bool on) {
    m_mentionSound->setChecked(on);
}

void LogMenu::showTimeStampStyle(TimeStampStyle style) {
    for (int i = 0; i < 3; ++i)
        m_times[i]->setChecked(kStyles[i] == style);
}

void LogMenu::showLogFile(bool on) {
    m_logFile->setChecked(on);
}

} // namespace tablelink
