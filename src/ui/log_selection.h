#pragma once
// What the user has selected in the chat log: from an anchor to a cursor, either way round, each
// a line by its number since the log began and a character in it. Lines that come never change
// it; lines that go take their part of it along.

#include <QString>

#include <utility>

namespace tablelink {

class LogLines;

// A place in the log: a line by its number since the log began, and a character in it.
struct LogPosition {
    qint64 line = 0;
    int column = 0;
    auto operator<=>(const LogPosition&) const = default;
};

class LogSelection {
public:
    LogPosition anchor() const { return m_anchor; }
    LogPosition cursor() const { return m_cursor; }
    bool isEmpty() const { return m_anchor == m_cursor; }

    void select(LogPosition anchor, LogPosition cursor) {
        m_anchor = anchor;
        m_cursor = cursor;
    }
    void moveCursor(LogPosition cursor) { m_cursor = cursor; }
    void clear() { m_anchor = m_cursor = {}; }
    // The lines before number `first` have gone.
    void startAt(qint64 first);

    // Its part of line `number` of `lines`: the first column and the length; length 0: none.
    std::pair<int, int> in(qint64 number, const LogLines& lines) const;
    // The plain text, a line feed between lines.
    QString text(const LogLines& lines) const;

private:
    LogPosition m_anchor;
    LogPosition m_cursor;
};

} // namespace tablelink
