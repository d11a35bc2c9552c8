/*
 * Converts one connection's bytes between the wire's code page and UTF-8. Incoming bytes carry
 * state from read to read, so they must be passed in order of arrival; outgoing text is converted
 * whole, falling back to single characters.
 */
#include "qtnet/wire_code_page.h"

#include <QString>

namespace tablelink {

namespace {

bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Where a character that the end of `bytes` cuts in two begins; bytes.size() when none is.
qsizetype cutCharacter(const QByteArray& bytes) {
    // Scans from the start because a trail byte can look like a lead byte: 83 83 is one whole
    // character, while 83 83 83 is cut at index 2.
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (isLeadByte(static_cast<unsigned char>(bytes[i]))) {
            if (i + 1 == bytes.size())
                return i;
            i += 2;
        } else {
            ++i;
        }
    }
    return bytes.size();
}

} // namespace

QByteArray WireCodePage::incoming(const QByteArray& wire) {
    if (passesBytes())
        return wire;
    // If 83 ended the last read and 41 comes now, they decode together as one character.
    QByteArray bytes = m_heldBack + wire;
    const qsizetype whole = cutCharacter(bytes);
    m_heldBack = bytes.mid(whole);
    bytes.truncate(whole);
    return decodeText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                      m_encoding)
        .toUtf8();
}

std::string WireCodePage::outgoing(std::string_view station) const {
    if (passesBytes())
        return std::string(station);
    const QString text = QString::fromUtf8(station.data(), static_cast<qsizetype>(station.size()));
    if (std::optional<std::string> whole = encodeText(text, m_encoding))
        return *std::move(whole);
    std::string bytes;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character, so an emoji becomes one '?' and not two.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        bytes += encodeText(text.mid(i, length), m_encoding).value_or("?");
        i += length;
    }
    return bytes;
}

} // namespace tablelink
