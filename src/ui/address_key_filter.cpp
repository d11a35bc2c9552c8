#include "ui/address_key_filter.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <string>

#include "ui/beep.h"
#include "ui/editing_shortcut.h"
#include "ui/typed_keys.h"

namespace tablelink {

namespace {


} // namespace

AddressKeyFilter::AddressKeyFilter(QLineEdit* field, Beep& beep)
    : QObject(field), m_field(field), m_beep(beep) {
    field->installEventFilter(this);
}

// ASCII only: the field takes no input method, and a name in another script is rare enough to
// paste.
bool AddressKeyFilter::isAddressCharacter(char32_t c) {
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'))
        return true;
    return std::u32string_view(U".:-[]%_").find(c) != std::u32string_view::npos;
}

bool AddressKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (isEditingShortcut(key))
        return false;
    const std::u32string typed = typedCharacters(key);
    std::u32string passed;
    for (char32_t c : typed) {
        if (c == kBackspace || isAddressCharacter(c))
            passed += c;
        else
            m_beep.beep();
    }
    if (passed == typed)
        return false;
    event->accept(); // so that it does not travel on to the dialog either
    for (char32_t c : passed) {
        if (c == kBackspace)
            m_field->backspace();
        else
            m_field->insert(QString::fromUcs4(&c, 1));
    }
    return true;
}

} // namespace tablelink
