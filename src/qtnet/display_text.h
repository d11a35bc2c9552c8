#pragma once
// The one place where the station's bytes become display text and back. The station's code page
// is UTF-8; bytes that are not valid UTF-8 show as replacement characters.

#include <QString>

#include <string>
#include <string_view>

namespace tablelink {

QString displayText(std::string_view bytes);
std::string stationText(const QString& text);

} // namespace tablelink
