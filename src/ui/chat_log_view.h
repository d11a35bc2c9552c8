#pragma once
// The chat log as the user reads it: each line after its time, each speaker's name in its own
// colour and drawn apart from the text, dice results and notices in the colours of their kind.
// Every byte shows as text, never as markup.
//
// It follows new lines while scrolled to the bottom, whatever wraps, resizes or the font do, and
// stays where it is while the user reads further up; then "New lines ↓" (新しい発言 ↓) over its
// lower edge tells how many lines are below and jumps there. A new line never changes the user's
// selection. Ctrl+F anywhere in the window opens the find bar. Selecting and copying gives the
// plain text, times included.
//
// The lines are kept as their texts alone, oldest first; only the lines in sight are laid out,
// each once until the width or the font changes. A text document made every line dearer the
// longer the log was (its trees of blocks and fragments), even with nothing laid out.

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QVector>

#include <string>
#include <vector>

#include "core/base/local_time.h"
#include "core/log/log_line.h"
#include "core/log/speaker_colour.h"
#include "ui/log_geometry.h"
#include "ui/log_lines.h"
#include "ui/log_matches.h"
#include "ui/log_selection.h"

class QTextLayout;
class QToolButton;

namespace tablelink {

class FindBar;

class ChatLogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ChatLogView(QWidget* parent = nullptr);
    ~ChatLogView() override;

    // Shown with the lines that come before the event loop next runs.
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

    // The lines shown, oldest first, as the user reads them.
    int lineCount() const { return m_lines.size(); }
    QString lineText(int index) const;
    QString toPlainText() const;
    // The colours and sizes line `index` is drawn with, as formats over its text.
    QList<QTextLayout::FormatRange> lineFormats(int index) const;
    // Whether line `index` is marked as calling on this station's user.
    bool isMarked(int index) const;
    // The line at `point` of the viewport.
    int lineAt(QPoint point) const;

    // The selection runs from `anchor` to `position` (either way round); lines by index.
    void select(int anchorLine, int anchorColumn, int line, int column);
    void selectAll();
    QString selectedText() const;
    // The selection as plain text to the clipboard.
    void copy() const;

    FindBar& findBar() { return *m_findBar; }
    void openFindBar();
    void closeFindBar();
    // The matches marked, and the line of the current one (-1: none).
    int markedMatches() const { return static_cast<int>(m_matches.all().size()); }
    int currentMatchLine() const;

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

    // For a screen reader (chat_log_accessible.h): the oldest line's number since the log began;
    // where line `index` and a character of it stand in the viewport, empty when out of sight;
    // the line and the character at `point` of the viewport; the selection's anchor and cursor,
    // lines by number; and bringing a line into sight.
    qint64 firstLineNumber() const { return m_lines.first(); }
    QRect lineRect(int index) const;
    QRect characterRect(int index, int column) const;
    std::pair<int, int> lineAndColumnAt(QPoint point) const;
    std::pair<LogPosition, LogPosition> selectionEnds() const {
        return {m_selection.anchor(), m_selection.cursor()};
    }
    void showLineAt(int index) { showLine(m_lines.first() + index); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the lines stand at the view's size and in its font.
    LogGeometry geometryOfLines() const;
    QTextLayout& layoutOf(qint64 number) const;

    void dropOldestLines(qsizetype count);
    // The top as drawn: the bottom's while the view follows.
    LogTop shownTop() const { return m_following ? geometryOfLines().bottomTop() : m_top; }
    // Puts the top at `top`, at most at the bottom. The user's move decides whether the view
    // follows (it does once at the bottom); the view's own keeps it as it is.
    void placeTop(LogTop top, bool byUser);
    void scrollByPixels(int pixels);
    // The scroll bar after the lines, their heights or the top changed: its value is the top
    // line, its last value the bottom.
    void updateScrollBar();
    void scrollBarMoved(int value);
    void showNewLinesButton();
    void placeFindBar();
    void findMatches(const QString& text);
    void stepMatch(bool backwards);
    void showLine(qint64 number);
    void matchesChanged();

    // The position at `point` of the viewport, the nearest one above or below the lines.
    LogPosition positionAt(QPoint point) const;
    bool extendSelection(const QKeyEvent& event);
    void selectionChanged();

    TimeStampStyle m_times = TimeStampStyle::Minutes;
    std::vector<std::string> m_rows;
    std::string m_ownRow;
    std::vector<std::string> m_ownCharacters;
    QVector<LogLine> m_pending;
    // Lines the log has dropped that are still here, oldest first.
    qsizetype m_dropDue = 0;

    LogLines m_lines;

    LogTop m_top;
    bool m_following = true;
    // Set while the view itself moves the scroll bar: only the user's scrolling decides whether
    // it follows.
    bool m_placing = false;

    LogSelection m_selection;
    bool m_selecting = false;
    // A press soon after a double click selects the whole line.
    qint64 m_doubleClickedLine = -1;
    QElapsedTimer m_sinceDoubleClick;

    FindBar* m_findBar = nullptr;
    QToolButton* m_newLines = nullptr;
    LogMatches m_matches;
};

} // namespace tablelink
