/*
 * Works out scroll positions, hit tests and cursor moves for a log of wrapped lines. A top names a
 * line and how many of its pixels are hidden, so the methods walk from line to line adding heights
 * and need no total height for the log. They return new positions and leave it to the caller to
 * apply them. Every layout is requested with the same width, font and background, so that all
 * answers rest on the same wrapping.
 */
#include "ui/log_geometry.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

#include "ui/log_lines.h"

namespace tablelink {

// Keeps a reference to the lines, which must outlive this object, but copies the view's size. The
// text width is at least 1: a view 6 pixels wide gives max(1, 6 - 8) = 1.
LogGeometry::LogGeometry(const LogLines& lines, QSize view, const QFont& font,
                         Background background, bool laidOut)
    : m_lines(lines), m_textWidth(std::max(1, view.width() - 2 * Margin)), m_height(view.height()),
      m_font(font), m_background(background), m_laidOut(laidOut) {}

QTextLayout& LogGeometry::layoutOf(qint64 number) const {
    return m_lines.layoutOf(number, m_textWidth, m_font, m_background);
}

int LogGeometry::heightOf(qint64 number) const {
    return m_lines.heightOf(number, m_textWidth, m_font, m_background);
}

LogTop LogGeometry::bottomTop() const {
    if (m_lines.empty())
        return {m_lines.first(), 0};
    if (!m_laidOut)
        return {m_lines.end() - 1, 0};
    const int room = m_height - 2 * Margin;
    int filled = 0;
    // Walks up from the newest line until the room is full. With room 100 and heights 40, 40 and
    // 30 from the newest, filled reaches 110, so the top is the third line with 10 pixels hidden.
    for (qint64 n = m_lines.end() - 1; n >= m_lines.first(); --n) {
        filled += heightOf(n);
        if (filled >= room)
            return {n, filled - room};
    }
    // All lines together are shorter than the room, so the log starts at the top.
    return {m_lines.first(), 0};
}

LogTop LogGeometry::scrolled(LogTop top, int pixels) const {
    if (m_lines.empty())
        return top;
    top.pixels += pixels;
    while (top.pixels < 0 && top.line > m_lines.first())
        top.pixels += heightOf(--top.line);
    top.pixels = std::max(top.pixels, 0);
    // Stops at the newest line without limiting the pixels hidden of it, so the result can lie
    // beyond bottomTop.
    while (top.line < m_lines.end() - 1 && top.pixels >= heightOf(top.line))
        top.pixels -= heightOf(top.line++);
    return top;
}

std::optional<LogTop> LogGeometry::topShowing(LogTop top, qint64 number) const {
    // The line begins above the view, so the least move puts its top at the view's top.
    if (number < top.line || (number == top.line && top.pixels > 0))
        return LogTop{number, 0};
    const int room = m_height - 2 * Margin;
    int above = -top.pixels; // from the top of the room to the line's top
    // Stops as soon as the room is used up, so a line far below does not cause all those between
    // to be laid out.
    for (qint64 n = top.line; n < number && above <= room; ++n)
        above += heightOf(n);
    if (above + heightOf(number) <= room)
        return std::nullopt;
    LogTop shown{number, 0};
    int filled = heightOf(number);
    while (shown.line > m_lines.first() && filled < room)
        filled += heightOf(--shown.line);
    shown.pixels = std::max(0, std::min(filled - room, filled - heightOf(number)));
    return shown;
}

qint64 LogGeometry::lastInSight(LogTop top) const {
    int y = Margin - top.pixels;
    qint64 last = top.line;
    for (; last < m_lines.end() - 1; ++last) {
        y += heightOf(last);
        // Compares with the full height, not the room between the margins, because a line that
        // reaches only into the lower margin still counts.
        if (y >= m_height)
            break;
    }
    return last;
}

LogPosition LogGeometry::positionAt(LogTop top, QPoint point) const {
    if (m_lines.empty())
        return {m_lines.first(), 0};
    int y = Margin - top.pixels;
    if (point.y() < y)
        return {top.line, 0};
    for (qint64 n = top.line; n < m_lines.end(); ++n) {
        const int height = heightOf(n);
        if (point.y() < y + height) {
            const QTextLayout& layout = layoutOf(n);
            const qreal within = point.y() - y;
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine row = layout.lineAt(i);
                // The last row also takes the fraction of a pixel that heightOf adds by rounding
                // up, so such a point still finds a column.
                if (within < row.y() + row.height() || i == layout.lineCount() - 1)
                    return {n, row.xToCursor(point.x() - Margin)};
            }
            return {n, 0};
        }
        y += height;
    }
    return {m_lines.end() - 1, m_lines.lengthOf(m_lines.end() - 1)};
}

std::optional<LogPosition> LogGeometry::moved(LogPosition from, int key, bool wholeLog) const {
    if (m_lines.empty())
        return std::nullopt;
    const qint64 last = m_lines.end() - 1;
    LogPosition to = from;
    switch (key) {
    case Qt::Key_Left:
        // The layout steps over whole characters; taking 1 from the column could land inside a
        // surrogate pair.
        if (to.column > 0)
            to.column = layoutOf(to.line).previousCursorPosition(to.column);
        else if (to.line > m_lines.first())
            to = {to.line - 1, m_lines.lengthOf(to.line - 1)};
        break;
    case Qt::Key_Right:
        if (to.column < m_lines.lengthOf(to.line))
            to.column = layoutOf(to.line).nextCursorPosition(to.column);
        else if (to.line < last)
            to = {to.line + 1, 0};
        break;
    case Qt::Key_Up:
        // Moves by log line, not by wrapped row, and cuts the column to fit: column 30 becomes 12
        // in a line of 12.
        if (to.line > m_lines.first())
            to = {to.line - 1, std::min(to.column, m_lines.lengthOf(to.line - 1))};
        break;
    case Qt::Key_Down:
        if (to.line < last)
            to = {to.line + 1, std::min(to.column, m_lines.lengthOf(to.line + 1))};
        break;
    case Qt::Key_Home:
        to = wholeLog ? LogPosition{m_lines.first(), 0} : LogPosition{to.line, 0};
        break;
    case Qt::Key_End:
        to = wholeLog ? LogPosition{last, m_lines.lengthOf(last)}
                      : LogPosition{to.line, m_lines.lengthOf(to.line)};
        break;
    default:
        return std::nullopt;
    }
    return to;
}

std::pair<int, int> LogGeometry::wordAt(LogPosition at) const {
    const QString& text = m_lines.at(at.line).text;
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(at.column);
    const qsizetype start = words.isAtBoundary() ? at.column : words.toPreviousBoundary();
    // toPreviousBoundary has moved the finder, so the place is set again before looking for the
    // end. In "roll dice", column 6 gives 5 and 9. At column 9 there is no next boundary, and the
    // text's length stands in for it.
    words.setPosition(at.column);
    const qsizetype end = words.toNextBoundary();
    return {static_cast<int>(std::max<qsizetype>(start, 0)),
            static_cast<int>(end < 0 ? text.size() : end)};
}

} // namespace tablelink
