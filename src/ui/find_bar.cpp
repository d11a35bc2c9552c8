/*
 * Builds the search field, its close button and the match count, and turns user input into
 * signals. It does no searching itself: whoever receives textChanged and step reports the result
 * back through showCount.
 */
#include "ui/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace tablelink {

FindBar::FindBar(QWidget* parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_count(new QLabel(this)) {
    setObjectName(QStringLiteral("FindBar"));
    setAutoFillBackground(true);
    m_field->setObjectName(QStringLiteral("FindText"));
    m_field->setAccessibleName(tr("Search the log"));
    m_field->setPlaceholderText(tr("Search the log"));
    m_field->setClearButtonEnabled(true);
    // Enter and Esc are caught here before the field handles them.
    m_field->installEventFilter(this);
    m_count->setObjectName(QStringLiteral("FindCount"));
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("FindClose"));
    close->setText(QStringLiteral("×"));
    close->setAccessibleName(tr("Close the search"));
    close->setAutoRaise(true);
    // A click on the button leaves the focus where it is.
    close->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);
    // The close button beside the field, where the eye already is; the room after them stays
    // empty.
    layout->addWidget(m_field, 3);
    layout->addWidget(close);
    layout->addWidget(m_count);
    // Takes the spare width in a ratio of 1 to the field's 3.
    layout->addStretch(1);

    connect(m_field, &QLineEdit::textChanged, this, &FindBar::textChanged);
    connect(close, &QToolButton::clicked, this, &FindBar::closeRequested);
}

// The current match counts from zero, so 2 of 12 reads "3 / 12". An empty field shows no count at
// all, since nothing was searched for.
void FindBar::showCount(int current, int total) {
    if (m_field->text().isEmpty())
        m_count->clear();
    else if (total == 0)
        m_count->setText(tr("Not found"));
    else
        m_count->setText(QStringLiteral("%1 / %2").arg(current + 1).arg(total));
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // True, with Shift held, means backwards.
            emit step(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            emit closeRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tablelink
