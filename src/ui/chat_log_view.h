#pragma once
// The chat log as the user reads it: each line after its time, each speaker's name in its own
// colour and drawn apart from the text, dice results and notices in the colours of their kind.
// Every byte shows as text, never as markup.
//
// It follows new lines while scrolled to the bottom, whatever wraps, resizes or the font do, and
// stays where it is while the user reads further up; then "新しい発言 ↓" over its lower edge
// tells how many lines are below and jumps there. A new line never changes the user's selection.
// Ctrl+F anywhere in the window opens the find bar. Selecting and copying gives the plain text,
// times included.

#include <QPlainTextEdit>
#include <QVector>

#include <string>
#include <vector>

#include "core/base/local_time.h"
#include "core/log/log_line.h"
#include "core/log/speaker_colour.h"

class QToolButton;

namespace tablelink {

class FindBar;

class ChatLogView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ChatLogView(QWidget* parent = nullptr);

    // Shown with the lines that come before the event loop next runs: the document takes them
    // as one insertion.
    void appendLine(const LogLine& line);
    // Shows what was appended at once.
    void flushLines();
    // Empties the view; the next lines start it again.
    void clearLines();
    // The station's log keeps its newest `count` lines: the view drops its oldest down to the
    // same, shown or still to be shown, when it next shows lines. Its lines are the log's.
    void keepNewestLines(std::size_t count);

    TimeStampStyle timeStampStyle() const { return m_times; }
    // For the lines appended from now on.
    void setTimeStampStyle(TimeStampStyle style) { m_times = style; }

    FindBar& findBar() { return *m_findBar; }
    void openFindBar();
    void closeFindBar();

    // True while the view keeps to the newest line.
    bool isFollowing() const { return m_following; }
    // The lines after the last one in sight.
    int linesBelow() const;
    QToolButton& newLinesButton() { return *m_newLines; }
    // To the newest line, following again.
    void scrollToNewest();

    // The participants, for drawing a line spoken as a character as that character's, the player
    // smaller after it; and this station's own row and characters, for marking the lines that
    // call on them. For the lines shown from now on.
    void setParticipants(std::vector<std::string> rows) { m_rows = std::move(rows); }
    void setOwnNames(std::string row, std::vector<std::string> characters);
    // Whether `line` calls on this station's user, as the view marks it.
    bool callsOnUser(const LogLine& line) const;

    // The background the colours are chosen for, from the view's base colour.
    Background background() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The line's text after `text`; what its colours need, for its block's user state, and in
    // `playerLength` the length of " (PLAYER)" that ends a character's name, 0 for none.
    int appendShown(QString& text, const LogLine& line, int& playerLength) const;
    void dressBlock(QTextBlock block, Background background) const;
    void dressVisibleBlocks();
    void dropOldestLines(int count);
    void scrolled(int value);
    void rangeChanged();
    // Lays out the last lines that fill the view, so that the scroll range counts their wrapped
    // rows, then shows the last of them.
    void keepAtBottom();
    void showNewLinesButton();
    void placeFindBar();
    void findMatches(const QString& text);
    // Adds the matches from `from` on, up to the most there may be.
    void collectMatches(const QString& text, int from);
    void stepMatch(bool backwards);
    void markMatches();
    void showCurrentMatch();

    TimeStampStyle m_times = TimeStampStyle::Minutes;
    std::vector<std::string> m_rows;
    std::string m_ownRow;
    std::vector<std::string> m_ownCharacters;
    QVector<LogLine> m_pending;
    int m_lineCount = 0;
    // Lines the log has dropped that are still here, oldest first.
    qsizetype m_dropDue = 0;
    bool m_following = true;
    // Set while the view itself moves the scroll bar: only the user's scrolling decides whether
    // it follows.
    bool m_placing = false;
    bool m_keepDue = false;
    FindBar* m_findBar = nullptr;
    QToolButton* m_newLines = nullptr;
    QVector<QTextCursor> m_matches;
    int m_currentMatch = -1;
};

} // namespace tablelink
