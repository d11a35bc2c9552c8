#pragma once
// The language of the program's own texts, chosen by the locale: Japanese for a Japanese locale,
// English for any other (the texts as the sources write them, with English plural forms). Qt's
// own texts, the buttons of its dialogs among them, follow where the system has them
// (qt6-translations-l10n). The table's shared texts, notices and dice words are no part of it.

#include <QLocale>
#include <QTranslator>

namespace tablelink {

class InterfaceLanguage {
public:
    // Installs the translations for `locale` into the running application, which must exist.
    explicit InterfaceLanguage(const QLocale& locale = QLocale());
    ~InterfaceLanguage();
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;

    // Whether the program's texts are translated (false: as the sources write them).
    bool translated() const { return m_ownInstalled; }

private:
    QTranslator m_own;
    QTranslator m_qt;
    bool m_ownInstalled = false;
    bool m_qtInstalled = false;
};

} // namespace tablelink
