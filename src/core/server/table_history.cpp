#include "core/server/table_history.h"

#include <utility>

namespace tablelink {

void TableHistory::add(SharedText text, DiceAudience audience, std::string note) {
    Line line{m_next++, {std::move(text), std::move(note)}, std::move(audience)};
    m_bytes += line.bytes();
    m_lines.push_back(std::move(line));
    // The newest line stays, however long: it fits a message.
    while (m_lines.size() > 1 && (m_lines.size() > MaxLines || m_bytes > MaxBytes)) {
        m_bytes -= m_lines.front().bytes();
        m_lines.pop_front();
    }
    if (m_lines.empty())
        m_bytes = 0;
    // The oldest line goes after the next one is said, long after it was last read: fetched now,
    // its freeing does not wait for memory.
    if (m_lines.size() >= MaxLines) {
        __builtin_prefetch(&m_lines[1]);
        __builtin_prefetch(m_lines.front().said.text.data());
    }
}

std::vector<TableHistory::Said> TableHistory::publicBefore(Number before) const {
    std::vector<Said> said;
    for (const Line& line : m_lines) {
        if (line.number >= before)
            break;
        if (line.audience.isEveryone())
            said.push_back(line.said);
    }
    return said;
}

std::vector<TableHistory::Said> TableHistory::missedBy(SeatId away, Number from, SeatId present,
                                                       Number rejoined) const {
    std::vector<Said> said;
    for (const Line& line : m_lines) {
        if (line.number < from || !line.audience.includes(away))
            continue;
        if (line.number >= rejoined && line.audience.includes(present))
            continue;
        said.push_back(line.said);
    }
    return said;
}

void TableHistory::clear() {
    m_lines.clear();
    m_bytes = 0;
}

} // namespace tablelink
