/*
 * Turns a key press into the characters it types, trying the named keys first, then Ctrl with a
 * letter, then the event's own text. The named keys come before the modifier checks, so
 * Ctrl+Backspace still gives a backspace.
 */
#include "ui/typed_keys.h"

#include <QKeyEvent>

namespace tablelink {

namespace {

bool isControl(char32_t c) {
    return c < 32 || c == 127;
}

} // namespace

std::u32string typedCharacters(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Backspace:
        return {kBackspace};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {kCarriageReturn};
    case Qt::Key_Escape:
        return {kEscape};
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier) &&
        !mods.testFlag(Qt::MetaModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
        // Qt's letter keys are consecutive: Ctrl+C gives 67 - 65 + 1 = 3.
        return {static_cast<char32_t>(event.key() - Qt::Key_A + 1)};
    }
    // Shift is not tested here, as it belongs to ordinary typing.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return {};
    }
    std::u32string typed;
    for (char32_t c : event.text().toStdU32String()) {
        // Keys such as Delete come with a control code as text but type nothing.
        if (!isControl(c)) {
            typed += c;
        }
    }
    return typed;
}

} // namespace tablelink
