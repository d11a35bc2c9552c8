/*
 * Paints a line field whose text is too long as an elided string, and leaves other cases to
 * QLineEdit. The test in isElided and the cut in paintEvent both measure against textArea, so they
 * agree on the width.
 */
#include "ui/eliding_line_edit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace tablelink {

ElidingLineEdit::ElidingLineEdit(QWidget* parent) : QLineEdit(parent) {}

// The rectangle QLineEdit draws its text in, as its own paintEvent works it out.
QRect ElidingLineEdit::textArea() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    area = area.marginsRemoved(textMargins());
    constexpr int horizontalMargin = 2; // QLineEditPrivate's own margin around the text
    return area.adjusted(horizontalMargin, 0, -horizontalMargin, 0);
}

bool ElidingLineEdit::isElided() const {
    // A focused field needs its cursor and scrolling, and a masked one must not have its real text
    // drawn, so both go to QLineEdit.
    return !hasFocus() && echoMode() == Normal &&
           fontMetrics().horizontalAdvance(text()) > textArea().width();
}

void ElidingLineEdit::paintEvent(QPaintEvent* event) {
    if (!isElided()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    // QLineEdit's own painting is skipped on this path, so the frame and background have to be
    // drawn here before the text.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect area = textArea();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace tablelink
