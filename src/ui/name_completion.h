#pragma once
// Tab in the chat entry completes the word before the cursor to a name of the table: a
// participant's, or a character's. Tab again offers the next name that fits; any other key
// keeps the choice. Without a word that begins a name, Tab moves the focus as usual.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;

namespace tablelink {

class NameCompletion : public QObject {
    Q_OBJECT
public:
    NameCompletion(QLineEdit& entry, std::function<QStringList()> names);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool complete();

    QLineEdit& m_entry;
    std::function<QStringList()> m_names;
    // While Tab is pressed again: where the typed word began, and the names it fits.
    int m_start = -1;
    QStringList m_matches;
    int m_next = 0;
};

} // namespace tablelink
