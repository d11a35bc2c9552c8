/*
 * Keeps a limited list of search hits in log order, with an index for the current one. find builds
 * the list afresh, collect extends it at the end and dropBefore trims it at the front. Because the
 * order is kept, inLine can use a binary search. collect does not check for repeats, so it must be
 * given only lines that were not searched before.
 */
#include "ui/log_matches.h"

#include <algorithm>

#include "ui/log_lines.h"

namespace tablelink {

void LogMatches::find(const QString& text, const LogLines& lines, qint64 from) {
    m_text = text;
    m_matches.clear();
    m_current = -1;
    if (text.isEmpty())
        return;
    collect(lines, lines.first());
    for (int i = 0; i < m_matches.size() && m_current < 0; ++i) {
        if (m_matches[i].line >= from)
            m_current = i;
    }
    if (m_current < 0 && !m_matches.isEmpty())
        m_current = static_cast<int>(m_matches.size()) - 1;
}

void LogMatches::collect(const LogLines& lines, qint64 from) {
    if (m_text.isEmpty())
        return;
    for (qint64 n = std::max(from, lines.first()); n < lines.end() && m_matches.size() < MaxMatches;
         ++n) {
        const QString& line = lines.at(n).text;
        // Goes on after the end of each hit, so hits do not overlap: "aa" is found in "aaaa" at 0
        // and 2.
        for (qsizetype at = line.indexOf(m_text, 0, Qt::CaseInsensitive);
             at >= 0 && m_matches.size() < MaxMatches;
             at = line.indexOf(m_text, at + m_text.size(), Qt::CaseInsensitive))
            m_matches.append({n, static_cast<int>(at), static_cast<int>(m_text.size())});
    }
}

bool LogMatches::dropBefore(qint64 first) {
    const auto kept = std::find_if(m_matches.cbegin(), m_matches.cend(),
                                   [first](const LogMatch& m) { return m.line >= first; });
    const auto dropped = static_cast<int>(kept - m_matches.cbegin());
    if (dropped == 0)
        return false;
    m_matches.remove(0, dropped);
    // Index 5 becomes 3 when 2 matches go; if the current match was itself dropped, the first one
    // left takes over.
    m_current = m_matches.isEmpty() ? -1 : std::max(m_current - dropped, 0);
    return true;
}

void LogMatches::clear() {
    m_text.clear();
    m_matches.clear();
    m_current = -1;
}

void LogMatches::step(bool backwards) {
    if (m_matches.isEmpty())
        return;
    const int count = static_cast<int>(m_matches.size());
    // Adding count - 1 steps back without going negative: from 0 of 4, (0 + 3) % 4 = 3.
    m_current = (m_current + (backwards ? count - 1 : 1)) % count;
}

QVector<LogMatch> LogMatches::inLine(qint64 line) const {
    const auto from = std::lower_bound(m_matches.cbegin(), m_matches.cend(), line,
                                       [](const LogMatch& m, qint64 n) { return m.line < n; });
    QVector<LogMatch> found;
    for (auto it = from; it != m_matches.cend() && it->line == line; ++it)
        found.append(*it);
    return found;
}

} // namespace tablelink
