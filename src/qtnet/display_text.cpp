#include "qtnet/display_text.h"

#include <atomic>

namespace tablelink {

namespace {
std::atomic<TextEncoding> g_encoding{TextEncoding::Utf8};
} // namespace

void setStationEncoding(TextEncoding encoding) {
    g_encoding = encoding;
}

TextEncoding stationEncoding() {
    return g_encoding;
}

QString displayText(std::string_view bytes) {
    return decodeText(bytes, g_encoding);
}

std::optional<std::string> encodedStationText(const QString& text) {
    return encodeText(text, g_encoding);
}

std::string stationText(const QString& text) {
    if (std::optional<std::string> whole = encodedStationText(text))
        return *std::move(whole);
    std::string bytes;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        bytes += encodedStationText(text.mid(i, length)).value_or("?");
        i += length;
    }
    return bytes;
}

QString programText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace tablelink
