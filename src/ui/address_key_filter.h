#pragma once
// The server address field's key filter. What dotted IPv4, host names and IPv6 literals are made
// of passes: letters, digits, '.', ':', '-', '[', ']', '%', '_', and backspace. Anything else that
// a key types beeps and is dropped, Enter and Escape too. Editing shortcuts always pass, silently.

#include <QObject>

class QLineEdit;

namespace tablelink {

class Beep;

class AddressKeyFilter : public QObject {
public:
    // Installs itself on `field`, which owns it.
    AddressKeyFilter(QLineEdit* field, Beep& beep);

    static bool isAddressCharacter(char32_t c);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field;
    Beep& m_beep;
};

} // namespace tablelink
