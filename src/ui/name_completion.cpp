/*
 * Filters the key presses of a line edit so that Tab cycles through matching names. The first Tab
 * collects the matches and remembers where the word began; later ones step through that same list
 * until another key clears it. An empty list therefore means that no round is under way.
 */
#include "ui/name_completion.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace tablelink {

namespace {

// U+3000 is the ideographic space, so a word after a full-width blank is found too.
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QChar(0x3000);
}

} // namespace

NameCompletion::NameCompletion(QLineEdit& entry, std::function<QStringList()> names)
    : QObject(&entry), m_entry(entry), m_names(std::move(names)) {
    m_entry.installEventFilter(this);
}

bool NameCompletion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_entry && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier)
            return complete();
        m_matches.clear(); // any other key ends the round
    }
    return QObject::eventFilter(watched, event);
}

bool NameCompletion::complete() {
    const QString text = m_entry.text();
    if (m_matches.isEmpty()) {
        const int cursor = m_entry.cursorPosition();
        int start = cursor;
        while (start > 0 && !isBlank(text.at(start - 1)))
            --start;
        const QString typed = text.mid(start, cursor - start);
        if (typed.isEmpty())
            return false;
        QStringList matches;
        for (const QString& name : m_names()) {
            if (name.startsWith(typed, Qt::CaseInsensitive) && !matches.contains(name))
                matches.append(name);
        }
        if (matches.isEmpty())
            return false;
        m_start = start;
        m_matches = matches;
        m_next = 0;
    }
    // The name offered before stands where the typed word stood.
    const QString& name = m_matches.at(m_next);
    const int cursor = m_entry.cursorPosition();
    QString completed = text;
    // With "hi al", the cursor at 5 and the matches Alice and Alan, m_start is 3: the first Tab
    // gives "hi Alice" with the cursor at 8, the second replaces "Alice" by "Alan", the third
    // returns to Alice.
    completed.replace(m_start, cursor - m_start, name);
    m_entry.setText(completed);
    m_entry.setCursorPosition(m_start + static_cast<int>(name.size()));
    m_next = (m_next + 1) % static_cast<int>(m_matches.size());
    return true;
}

} // namespace tablelink
