#pragma once
// The one place where the station's bytes become display text and back. The bytes of the table
// (chat lines, names) are in the station's code page, UTF-8 unless it is set to Shift-JIS; bytes
// that do not decode show as replacement characters. The program's own texts are UTF-8 always.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "qtnet/text_encoding.h"

namespace tablelink {

// The code page of this process's stations; a table agrees on one, so the stations of one process
// share it. Set before the first station opens.
void setStationEncoding(TextEncoding encoding);
TextEncoding stationEncoding();

QString displayText(std::string_view bytes);
// Nothing when some character has no form in the station's code page, so that no text is sent
// altered.
std::optional<std::string> encodedStationText(const QString& text);
// As encodedStationText, with "?" for each character that has no form (names as they are typed).
std::string stationText(const QString& text);

// The program's own texts, which are UTF-8 whatever the station's code page.
QString programText(std::string_view utf8);

} // namespace tablelink
