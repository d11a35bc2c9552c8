/*
 * Filters typing one character at a time and converts between the text and a number through a
 * fixed-point form. A key event is split into its characters, and each passes the validity test
 * and then the owner's handler, which may change or drop it. If nothing changed, the line edit
 * gets the original event; otherwise it gets a substitute event for each character that is left.
 */
#include "ui/number_edit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLocale>

#include "ui/editing_shortcut.h"
#include "ui/fixed_point.h"
#include "ui/typed_keys.h"

namespace tablelink {

NumberEdit::NumberEdit(QWidget* parent, Beep& beep, char32_t decimalSeparator)
    : QLineEdit(parent), m_beep(beep), m_decimalSeparator(decimalSeparator) {
    // An input method would commit text past the key filter.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Needed here because setTextAlignment returns early when asked for the alignment that is
    // already set.
    applyAlignment();
    setText(QStringLiteral("0"));
}

char32_t NumberEdit::localeDecimalSeparator() {
    static const char32_t separator = [] {
        const std::u32string point = QLocale::system().decimalPoint().toStdU32String();
        return point.empty() ? U'.' : point.front();
    }();
    return separator;
}

void NumberEdit::setTextAlignment(TextAlignment alignment) {
    if (alignment == m_alignment) {
        return;
    }
    m_alignment = alignment;
    applyAlignment();
}

long double NumberEdit::value() const {
    const auto fixed = parseFixedPoint(text().toStdU32String(), m_decimalSeparator);
    return fixed ? fixedPointToExtended(*fixed) : 0.0L;
}

void NumberEdit::setValue(long double value) {
    // Formatting comes before setText, so an exception from the conversion leaves the field
    // untouched.
    const std::u32string formatted = formatFixedPoint(toFixedPoint(value), m_decimalSeparator);
    setText(QString::fromStdU32String(formatted));
}

bool NumberEdit::isValidKey(char32_t key) const {
    if (key == kCarriageReturn) {
        return false;
    }
    // Control characters pass so that Backspace and the Ctrl shortcuts keep working; carriage
    // return is one too, hence its earlier test. Position is not checked: "1-2" can be typed.
    if (key < 32 || key == U'+' || key == U'-' || (key >= U'0' && key <= U'9')) {
        return true;
    }
    return !m_integerOnly && key == m_decimalSeparator;
}

void NumberEdit::keyPress(char32_t& key) {
    if (!isValidKey(key)) {
        key = 0;
        m_beep.beep();
    }
    // A refused key never reaches the handler, and what the handler puts in its place is not
    // tested again.
    if (key != 0 && m_onKeyPress) {
        m_onKeyPress(key);
    }
}

void NumberEdit::keyPressEvent(QKeyEvent* event) {
    // Ctrl+A would otherwise be the control character 1, dropped with a beep.
    if (isEditingShortcut(*event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const std::u32string typed = typedCharacters(*event);
    if (typed.empty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    std::u32string passed;
    for (char32_t key : typed) {
        keyPress(key);
        if (key != 0) {
            passed += key;
        }
    }
    if (passed == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Dropped keys must not travel on to the window either (Enter, Escape).
    event->accept();
    for (char32_t key : passed) {
        deliver(key);
    }
}

// Hands the field a character other than the one that was typed.
void NumberEdit::deliver(char32_t key) {
    int qtKey = Qt::Key_unknown;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    // Backspace and carriage return are 8 and 13, so they must be tested before the range 1 to 26,
    // which would turn them into Ctrl+H and Ctrl+M. In that range, 3 becomes Key_A + 2, which is
    // Ctrl+C.
    if (key == kBackspace) {
        qtKey = Qt::Key_Backspace;
    } else if (key == kCarriageReturn) {
        qtKey = Qt::Key_Return;
    } else if (key == kEscape) {
        qtKey = Qt::Key_Escape;
    } else if (key >= 1 && key <= 26) {
        qtKey = Qt::Key_A + static_cast<int>(key) - 1;
        mods = Qt::ControlModifier;
    }
    QKeyEvent substitute(QEvent::KeyPress, qtKey, mods, QString::fromUcs4(&key, 1));
    // Calling the base class directly keeps the substitute from being filtered a second time.
    QLineEdit::keyPressEvent(&substitute);
}

void NumberEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyAlignment();
    }
}

// Absolute alignment, so that the side is the one chosen here for right-to-left fields too.
void NumberEdit::applyAlignment() {
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    Qt::Alignment side;
    switch (m_alignment) {
    case TextAlignment::LeftJustify:
        side = rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        break;
    case TextAlignment::RightJustify:
        side = rightToLeft ? Qt::AlignLeft : Qt::AlignRight;
        break;
    case TextAlignment::Center:
        side = Qt::AlignHCenter;
        break;
    }
    // AlignAbsolute stops Qt from mirroring the side again: LeftJustify in a right-to-left field
    // stays at the right. The side therefore has to be worked out anew whenever the layout
    // direction changes.
    setAlignment(side | Qt::AlignAbsolute | Qt::AlignVCenter);
}

} // namespace tablelink
