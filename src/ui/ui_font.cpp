/*
 * Picks a font family that can show Japanese and puts it on the application's font. A preferred
 * family wins over an installed one that merely supports Japanese; with neither, the application's
 * own family stays.
 */
#include "ui/ui_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

namespace tablelink {

namespace {

QString chooseFamily() {
    const QStringList installed = QFontDatabase::families();
    // Proportional faces first, as the first choice is one.
    const QStringList preferred = {
        QStringLiteral(u"ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
        QStringLiteral("IPAPGothic"),       QStringLiteral("IPAGothic"),
        QStringLiteral("VL PGothic"),       QStringLiteral("Noto Sans CJK JP")};
    for (const QString& family : preferred) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            return family;
        }
    }
    for (const QString& family : installed) {
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese)) {
            return family;
        }
    }
    return {};
}

} // namespace

QFont tablelinkFont() {
    // Looked up once, on the first call, which needs the QApplication to exist; a font installed
    // later is not noticed.
    static const QString family = chooseFamily();
    QFont font = QApplication::font(); // the desktop's size, which its user chose
    if (!family.isEmpty()) {
        font.setFamily(family);
    }
    return font;
}

} // namespace tablelink
