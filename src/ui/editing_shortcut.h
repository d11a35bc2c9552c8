#pragma once
// Select all, copy, cut, paste, undo and redo: keys that every text field takes as they are,
// whatever its key filter lets be typed, and that never beep.

class QKeyEvent;

namespace tablelink {

// The platform's own bindings for these, and Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z, Ctrl+Shift+Z
// and Ctrl+Y everywhere.
bool isEditingShortcut(const QKeyEvent& event);

} // namespace tablelink
