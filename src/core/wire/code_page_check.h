#pragma once
// Whether the other side writes in another code page than this station reads it in: bytes that
// have no reading in the chosen code page. The socket layer passes UTF-8 as it came and turns
// Shift-JIS into UTF-8, with U+FFFD for each byte that does not decode (qtnet/wire_code_page.h),
// so what shows it is an ill-formed sequence over UTF-8 (in bytes that have Shift-JIS's form:
// bytes that neither code page reads are no sign of the other) and a U+FFFD over Shift-JIS. A
// station of the same code page sends neither: a server writes U+FFFD for what it could not read
// itself (the chat text guard), and Shift-JIS has no form for U+FFFD, which a Shift-JIS station
// gets as '?'.

#include "core/wire/wire_charset.h"

#include <string_view>

namespace tablelink {

// `bytes` as a handler reads them, one message's text. A UTF-8 sequence cut off at its end is no
// sign: the message itself may have been cut there.
bool readsAsOtherCodePage(std::string_view bytes, WireCharset chosen);

constexpr WireCharset otherCodePage(WireCharset charset) {
    return charset == WireCharset::Utf8 ? WireCharset::ShiftJis : WireCharset::Utf8;
}

// One connection's watch, so that the mismatch is named once, at its first sign.
class CodePageWatch {
public:
    explicit CodePageWatch(WireCharset chosen = WireCharset::Utf8) : m_chosen(chosen) {}

    // True for the first message since the watch began that reads as another code page.
    bool firstMismatch(std::string_view message);
    WireCharset chosen() const { return m_chosen; }

private:
    WireCharset m_chosen;
    bool m_seen = false;
};

} // namespace tablelink
