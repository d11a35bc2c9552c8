/*
 * Trims a selection as lines leave the log and cuts out its text, text() joining each line's share
 * from in().
 */
#include "ui/log_selection.h"

#include <QStringList>

#include <algorithm>

#include "ui/log_lines.h"

namespace tablelink {

// With first 5, an end at {3, 4} moves to {5, 0}; two earlier ends meet there, leaving the
// selection empty.
void LogSelection::startAt(qint64 first) {
    const LogPosition start{first, 0};
    m_anchor = std::max(m_anchor, start);
    m_cursor = std::max(m_cursor, start);
}

std::pair<int, int> LogSelection::in(qint64 number, const LogLines& lines) const {
    if (isEmpty())
        return {0, 0};
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    if (number < from.line || number > to.line)
        return {0, 0};
    const int start = number == from.line ? from.column : 0;
    const int end = number == to.line ? to.column : lines.lengthOf(number);
    // A start column past the line's end gives length 0, not a negative one.
    return {start, std::max(0, end - start)};
}

QString LogSelection::text(const LogLines& lines) const {
    if (isEmpty())
        return {};
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    QStringList parts;
    // Line numbers outside those held are left out.
    for (qint64 n = std::max(from.line, lines.first()); n <= to.line && n < lines.end(); ++n) {
        const auto [start, length] = in(n, lines);
        parts.append(lines.at(n).text.mid(start, length));
    }
    return parts.join(QLatin1Char('\n'));
}

} // namespace tablelink
