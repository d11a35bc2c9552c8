#include "core/server/table_history.h"

#include <utility>

namespace tablelink {

void TableHistory::add(std::string text, DiceAudience audience) {
    m_bytes += text.size();
    m_lines.push_back({m_next++, std::move(text), std::move(audience)});
    // The newest line stays, however long: it fits a message.
    while (m_lines.size() > 1 && (m_lines.size() > MaxLines || m_bytes > MaxBytes)) {
        m_bytes -= m_lines.front().text.size();
        m_lines.pop_front();
    }
    if (m_lines.empty())
        m_bytes = 0;
    // The oldest line goes after the next one is said, long after it was last read: fetched now,
    // its freeing does not wait for memory.
    if (m_lines.size() >= MaxLines) {
        __builtin_prefetch(&m_lines[1]);
        __builtin_prefetch(m_lines.front().text.data());
    }
}

std::vector<std::string> TableHistory::publicBefore(Number before) const {
    std::vector<std::string> texts;
    for (const Line& line : m_lines) {
        if (line.number >= before)
            break;
        if (line.audience.isEveryone())
            texts.push_back(line.text);
    }
    return texts;
}

std::vector<std::string> TableHistory::readableBy(SeatId seat, Number from) const {
    std::vector<std::string> texts;
    for (const Line& line : m_lines) {
        if (line.number >= from && line.audience.includes(seat))
            texts.push_back(line.text);
    }
    return texts;
}

void TableHistory::clear() {
    m_lines.clear();
    m_bytes = 0;
}

} // namespace tablelink
