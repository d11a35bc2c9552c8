#pragma once
// The chat log as the user reads it: each line after its time, each speaker's name in its own
// colour and drawn apart from the text, dice results and notices in the colours of their kind.
// Every byte shows as text, never as markup.
//
// It follows new lines while scrolled to the bottom and stays where it is while the user reads
// further up; a new line never changes the user's selection. Ctrl+F anywhere in the window opens
// the find bar. Selecting and copying gives the plain text, times included.

#include <QPlainTextEdit>
#include <QVector>

#include "core/base/local_time.h"
#include "core/log/log_line.h"
#include "core/log/speaker_colour.h"

namespace tablelink {

class FindBar;

class ChatLogView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ChatLogView(QWidget* parent = nullptr);

    // Shown with the lines that come before the event loop next runs: each insertion costs the
    // document a pass, however short the line.
    void appendLine(const LogLine& line);
    // Shows what was appended at once.
    void flushLines();
    // Empties the view; the next lines start it again.
    void clearLines();

    TimeStampStyle timeStampStyle() const { return m_times; }
    // For the lines appended from now on.
    void setTimeStampStyle(TimeStampStyle style) { m_times = style; }

    FindBar& findBar() { return *m_findBar; }
    void openFindBar();
    void closeFindBar();

    // The background the colours are chosen for, from the view's base colour.
    Background background() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showLine(QTextCursor& cursor, const LogLine& line, Background background);
    void placeFindBar();
    void findMatches(const QString& text);
    // Adds the matches from `from` on, up to the most there may be.
    void collectMatches(const QString& text, int from);
    void stepMatch(bool backwards);
    void markMatches();
    void showCurrentMatch();

    TimeStampStyle m_times = TimeStampStyle::Minutes;
    QVector<LogLine> m_pending;
    int m_lineCount = 0;
    FindBar* m_findBar = nullptr;
    QVector<QTextCursor> m_matches;
    int m_currentMatch = -1;
};

} // namespace tablelink
