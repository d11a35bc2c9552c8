#include "qtnet/interface_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace tablelink {

InterfaceLanguage::InterfaceLanguage(const QLocale& locale) {
    // Built into the program, so that a copy run from its build folder speaks as installed.
    if (m_own.load(locale, QStringLiteral("tablelink"), QStringLiteral("_"),
                   QStringLiteral(":/tablelink/translations")))
        m_ownInstalled = QCoreApplication::installTranslator(&m_own);
    // Qt's own only where ours are, so that a window never mixes a third language in.
    if (m_ownInstalled && m_qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_qtInstalled = QCoreApplication::installTranslator(&m_qt);
}

InterfaceLanguage::~InterfaceLanguage() {
    if (m_qtInstalled)
        QCoreApplication::removeTranslator(&m_qt);
    if (m_ownInstalled)
        QCoreApplication::removeTranslator(&m_own);
}

} // namespace tablelink
