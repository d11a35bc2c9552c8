/*
 * Keeps the sent lines in m_lines, oldest first, and lets the arrow keys walk them through an
 * event filter on the entry. m_at is the place in that walk, from 0 to m_lines.size(), where the
 * size itself stands for the line being typed. Sent lines go to the file through append, which
 * turns to rewrite when the file has grown too long.
 */
#include "ui/entry_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSaveFile>

namespace tablelink {

EntryHistory::EntryHistory(QLineEdit& entry) : QObject(&entry), m_entry(entry) {
    m_entry.installEventFilter(this);
}

void EntryHistory::useFile(const QString& file) {
    // Set aside so that the file's lines can come first. With 80 loaded and 30 from this run, the
    // 10 oldest are dropped.
    const QStringList thisRun = m_lines;
    m_file = file;
    m_lines.clear();
    load();
    m_lines += thisRun;
    while (m_lines.size() > MaxLines)
        m_lines.removeFirst();
    m_at = static_cast<int>(m_lines.size());
    // Lines of this run are not in the newly chosen file yet, so it is written whole.
    if (!thisRun.isEmpty())
        rewrite();
}

void EntryHistory::sent(const QString& line) {
    QString kept = line;
    // The file holds one entry per line; a line break kept inside an entry would come back as two
    // entries.
    kept.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // A repeat of the last line is not stored again, but the walk below is still reset.
    if (!kept.isEmpty() && (m_lines.isEmpty() || m_lines.last() != kept)) {
        m_lines.append(kept);
        while (m_lines.size() > MaxLines)
            m_lines.removeFirst();
        append(kept);
    }
    m_at = static_cast<int>(m_lines.size());
    m_typed.clear();
}

bool EntryHistory::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_entry && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys can carry the keypad modifier; with Shift, Ctrl or Alt they stay the field's
        // own.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up) {
                step(-1);
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                step(1);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void EntryHistory::step(int by) {
    const int size = static_cast<int>(m_lines.size());
    // With three lines and m_at at 3, Up goes to 2, the newest; a step past either end changes
    // nothing.
    const int to = std::clamp(m_at + by, 0, size);
    if (to == m_at)
        return;
    if (m_at == size)
        m_typed = m_entry.text(); // the line being typed waits at the bottom
    m_at = to;
    m_entry.setText(m_at == size ? m_typed : m_lines.at(m_at));
    m_entry.end(false);
}

void EntryHistory::load() {
    if (m_file.isEmpty())
        return;
    QFile file(m_file);
    if (file.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (!line.isEmpty())
                m_lines.append(line);
        }
        // Counted before the trim, because append needs the file's real length.
        m_fileLines = m_lines.size();
        while (m_lines.size() > MaxLines)
            m_lines.removeFirst();
    }
    m_at = static_cast<int>(m_lines.size());
}

// A history that cannot be kept still serves this run.
void EntryHistory::append(const QString& line) {
    if (m_file.isEmpty())
        return;
    // At 200 lines in the file the next one causes a rewrite, which leaves at most 100. The new
    // line is not lost, as sent has already put it in m_lines.
    if (m_fileLines + 1 > 2 * MaxLines) {
        rewrite();
        return;
    }
    if (!QDir().mkpath(QFileInfo(m_file).absolutePath()))
        return;
    QFile file(m_file);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) &&
        file.write((line + QLatin1Char('\n')).toUtf8()) > 0)
        ++m_fileLines;
}

void EntryHistory::rewrite() {
    if (m_file.isEmpty() || !QDir().mkpath(QFileInfo(m_file).absolutePath()))
        return;
    // QSaveFile replaces the old file only on commit, so a failed write leaves the earlier history
    // in place.
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write((m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (file.commit())
        m_fileLines = m_lines.size();
}

} // namespace tablelink
