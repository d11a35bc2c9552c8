#pragma once
// The chat entry's memory of what was sent: Up and Down walk the last MaxLines sent lines, newest
// first, and come back to the line being typed; the lines are kept in a file between runs.
//
// A sent line is appended to the file, which is written whole again only when it has grown to
// twice what is kept: sending a line costs the UI thread one short write, not a file rewritten
// and synced.

#include <QObject>
#include <QString>
#include <QStringList>

class QLineEdit;

namespace tablelink {

class EntryHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxLines = 100;

    // Until useFile the lines are kept for this run only.
    explicit EntryHistory(QLineEdit& entry);

    // From now on the lines are kept in `file` (one per line, oldest first), whose lines come
    // before those of this run.
    void useFile(const QString& file);

    // `line` was sent from the entry; the walk starts again from the newest line.
    void sent(const QString& line);
    const QStringList& lines() const { return m_lines; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(int by);
    void load();
    void append(const QString& line);
    void rewrite();

    QLineEdit& m_entry;
    QString m_file;
    QStringList m_lines;
    qsizetype m_fileLines = 0; // what the file holds, old lines past MaxLines included
    // m_lines.size() while typing a line of one's own.
    int m_at = 0;
    QString m_typed;
};

} // namespace tablelink
