/*
 * Tells whether a key event is an editing shortcut, trying the platform's standard bindings first
 * and then a fixed set of Ctrl combinations.
 */
#include "ui/editing_shortcut.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace tablelink {

bool isEditingShortcut(const QKeyEvent& event) {
    static constexpr QKeySequence::StandardKey kEditing[] = {
        QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
        QKeySequence::Paste,     QKeySequence::Undo, QKeySequence::Redo};
    for (QKeySequence::StandardKey key : kEditing) {
        if (event.matches(key))
            return true;
    }
    // A keyboard scheme may bind redo to only one of Ctrl+Shift+Z and Ctrl+Y; neither may beep.
    const Qt::KeyboardModifiers mods =
        event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    // The modifiers are compared whole, so an extra one fails: Ctrl+Shift+Z passes here,
    // Ctrl+Shift+C does not. The keypad and group switch bits were masked out because they would
    // spoil these comparisons.
    switch (event.key()) {
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Y:
        return mods == Qt::ControlModifier;
    case Qt::Key_Z:
        return mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
    default:
        return false;
    }
}

} // namespace tablelink
