#pragma once
// Where the chat log's lines stand in its view: what the top is at the bottom, what a scroll by
// some pixels or a line brought into sight make of it, and which line and character are at a
// point. Asks for the layouts of the lines it passes, which are those in sight or next to them.

#include <QFont>
#include <QPoint>

#include <optional>

#include "core/log/speaker_colour.h"
#include "ui/log_selection.h"

class QTextLayout;

namespace tablelink {

class LogLines;

// The top of the view: the line it starts in, and how many of that line's pixels are above it.
struct LogTop {
    qint64 line = 0;
    int pixels = 0;
    auto operator<=>(const LogTop&) const = default;
};

class LogGeometry {
public:
    // Between the text and the view's edges, as a text document keeps it.
    static constexpr int Margin = 4;

    // `laidOut` false: nothing is laid out (a hidden view), each line counts as one row.
    LogGeometry(const LogLines& lines, QSize view, const QFont& font, Background background,
                bool laidOut);

    int textWidth() const { return m_textWidth; }
    QTextLayout& layoutOf(qint64 number) const;
    int heightOf(qint64 number) const;

    // The top when the newest line's bottom is the view's.
    LogTop bottomTop() const;
    // `top` moved by `pixels` (up if negative), within the lines.
    LogTop scrolled(LogTop top, int pixels) const;
    // The top that brings line `number` wholly into sight with the least move (its top first
    // when it is taller than the view); none if it is in sight from `top`.
    std::optional<LogTop> topShowing(LogTop top, qint64 number) const;
    // The last line in sight from `top`, even in part.
    qint64 lastInSight(LogTop top) const;
    // The place under `point`, the nearest one above or below the lines.
    LogPosition positionAt(LogTop top, QPoint point) const;
    // Where `key` (an arrow, Home or End; with Ctrl, Home and End go to the log's ends) moves
    // `from`, as in a text field; none for another key.
    std::optional<LogPosition> moved(LogPosition from, int key, bool wholeLog) const;
    // The first and the last column of the word at `at`.
    std::pair<int, int> wordAt(LogPosition at) const;

private:
    const LogLines& m_lines;
    int m_textWidth;
    int m_height;
    QFont m_font;
    Background m_background;
    bool m_laidOut;
};

} // namespace tablelink
