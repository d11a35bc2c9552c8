/*
 * Converts between UTF-8 bytes and QString, going by the view's length, so no terminating null is
 * needed.
 */
#include "qtnet/display_text.h"

namespace tablelink {

QString displayText(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string stationText(const QString& text) {
    return text.toUtf8().toStdString();
}

} // namespace tablelink
