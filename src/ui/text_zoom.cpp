/*
 * Keeps a set of widgets at a text size relative to the window's own font. The menu actions go
 * through choose and a restored step comes in by setStep; both clamp the step and set the fonts
 * anew, but only choose emits stepChosen.
 */
#include "ui/text_zoom.h"

#include <QAction>
#include <QWidget>

#include <algorithm>

namespace tablelink {

TextZoom::TextZoom(QWidget& window, QList<QWidget*> zoomed) : QObject(&window), m_window(window) {
    for (QWidget* widget : zoomed)
        m_zoomed.append(widget);
    const auto add = [this](const QString& text, const char* name, QList<QKeySequence> keys,
                            auto step) {
        auto* action = new QAction(text, &m_window);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, [this, step] { choose(step(m_step)); });
        m_actions.append(action);
    };
    // Ctrl+= as well: Ctrl++ needs Shift on most keyboards.
    add(tr("Larger text"), "ZoomIn",
        {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        [](int step) { return step + 1; });
    add(tr("Smaller text"), "ZoomOut", {QKeySequence(QKeySequence::ZoomOut)},
        [](int step) { return step - 1; });
    add(tr("Normal text size"), "ZoomReset", {QKeySequence(Qt::CTRL | Qt::Key_0)},
        [](int) { return 0; });
}

void TextZoom::setStep(int step) {
    m_step = std::clamp(step, kSmallest, kLargest);
    apply();
}

void TextZoom::choose(int step) {
    const int before = m_step;
    setStep(step);
    // Compared after clamping: Larger at step 12 asks for 13, stays at 12 and reports nothing.
    if (m_step != before)
        emit stepChosen(m_step);
}

void TextZoom::apply() {
    QFont font = m_window.font();
    // A font set in pixels gives a point size of -1. Its step counts 4/3 pixel in whole numbers,
    // so step 2 adds 8 / 3 = 2 pixels.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(std::max(1.0, font.pointSizeF() + m_step));
    else
        font.setPixelSize(std::max(1, font.pixelSize() + m_step * 4 / 3));
    for (QWidget* widget : m_zoomed) {
        // Null once the widget has been destroyed.
        if (widget != nullptr)
            widget->setFont(font);
    }
}

} // namespace tablelink
