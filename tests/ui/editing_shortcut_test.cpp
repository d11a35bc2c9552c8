/*
 * Feeds isEditingShortcut a table of key presses and compares each verdict with the expected one.
 * The events are built directly, so no window or focus is involved.
 */
#include "ui/editing_shortcut.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace tablelink {
namespace {

struct Shortcut {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool editing;
};

TEST(EditingShortcut, SelectCopyCutPasteUndoRedoAndNothingElse) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // The refused rows are near misses of the accepted ones: Shift is fine with Ctrl+Z but not
    // with Ctrl+A or Ctrl+Y, so it cannot simply be masked out, while the keypad flag on Ctrl+A
    // must not matter.
    const Shortcut cases[] = {
        {Qt::Key_A, ctrl, true},
        {Qt::Key_C, ctrl, true},
        {Qt::Key_V, ctrl, true},
        {Qt::Key_X, ctrl, true},
        {Qt::Key_Z, ctrl, true},
        {Qt::Key_Z, ctrlShift, true},
        {Qt::Key_Y, ctrl, true},
        {Qt::Key_Insert, Qt::ShiftModifier, true}, // the platform's own paste
        {Qt::Key_A, ctrl | Qt::KeypadModifier, true},
        {Qt::Key_A, Qt::NoModifier, false},
        {Qt::Key_A, Qt::ShiftModifier, false},
        {Qt::Key_A, ctrlShift, false},
        {Qt::Key_B, ctrl, false},
        {Qt::Key_V, ctrl | Qt::AltModifier, false}, // AltGr on some keyboards types a character
        {Qt::Key_Y, ctrlShift, false},
        {Qt::Key_Return, ctrl, false},
    };
    for (const Shortcut& c : cases) {
        const QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
        // The combination is printed because each row fails at this same line.
        EXPECT_EQ(isEditingShortcut(press), c.editing)
            << QKeySequence(c.key | c.mods).toString().toStdString();
    }
}

} // namespace
} // namespace tablelink
