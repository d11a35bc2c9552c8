#pragma once
// The code page of one connection's bytes on the wire. The station works in UTF-8 throughout: its
// names, chat lines, notices and the dice lines it makes are UTF-8 and checked as such. A table
// that speaks Shift-JIS (Windows stations, code page 932) is met here, where bytes enter and leave
// the station: what arrives is turned into UTF-8 (bytes that do not decode become U+FFFD), what
// leaves into Shift-JIS ('?' for a character it has no form for, such as U+FFFD itself). ASCII
// is the same in both, and no Shift-JIS character holds a comma, a quote or a control byte, so
// the message forms read the same either way.

#include <QByteArray>

#include <string>
#include <string_view>

#include "core/wire/wire_charset.h"
#include "qtnet/text_encoding.h"

namespace tablelink {

class WireCodePage {
public:
    explicit WireCodePage(WireCharset encoding = WireCharset::Utf8) : m_encoding(encoding) {}

    WireCharset encoding() const { return m_encoding; }
    // UTF-8 on the wire: the bytes pass as they are.
    bool passesBytes() const { return m_encoding == WireCharset::Utf8; }

    // The station's bytes for what arrived. A character cut between two reads is kept back until
    // its second byte comes.
    QByteArray incoming(const QByteArray& wire);
    // The wire's bytes for what the station sends.
    std::string outgoing(std::string_view station) const;

private:
    WireCharset m_encoding;
    QByteArray m_heldBack; // a Shift-JIS lead byte that ended the last read
};

} // namespace tablelink
