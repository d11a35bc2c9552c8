#pragma once
// The find bar's matches in the chat log: where each is, by the line's number since the log
// began (which a dropped line does not change for the others), and which one is current.

#include <QString>
#include <QVector>

namespace tablelink {

class LogLines;

struct LogMatch {
    qint64 line = 0; // the line's number since the log began
    int start = 0;
    int length = 0;
};

class LogMatches {
public:
    // More would make every keystroke in the find bar a long wait on a long evening.
    static constexpr int MaxMatches = 1000;

    // Looks for `text` afresh in `lines`, case aside, as a text field's search does; the current
    // match is the first at or after line number `from`, or the last one.
    void find(const QString& text, const LogLines& lines, qint64 from);
    // Adds the matches in the lines from number `from` on, up to the most there may be.
    void collect(const LogLines& lines, qint64 from);
    // Forgets the matches in the lines before number `first`; the current one stays current.
    // True if any went.
    bool dropBefore(qint64 first);
    void clear();
    void step(bool backwards);

    const QString& text() const { return m_text; }
    const QVector<LogMatch>& all() const { return m_matches; }
    int currentIndex() const { return m_current; }
    const LogMatch* current() const { return m_current >= 0 ? &m_matches[m_current] : nullptr; }
    // The matches in line `line`, in order.
    QVector<LogMatch> inLine(qint64 line) const;

private:
    QString m_text;
    QVector<LogMatch> m_matches; // in the order of the log
    int m_current = -1;
};

} // namespace tablelink
