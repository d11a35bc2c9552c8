#pragma once
// Whether the other side writes in another code page than this station reads it in: bytes that
// have no reading in the chosen code page. The socket layer passes UTF-8 as it came and turns
// Shift-JIS into UTF-8, with U+FFFD for each byte that does not decode (qtnet/wire_code_page.h),
// so what shows it is an ill-formed sequence over UTF-8 (in bytes that have Shift-JIS's form:
// bytes that neither code page reads are no sign of the other) and a U+FFFD over Shift-JIS. A
// station of the same code page sends neither: a server writes U+FFFD for what it could not read
// itself (the chat text guard), and Shift-JIS has no form for U+FFFD, which a Shift-JIS station
// gets as '?'.
//
// UTF-8 Japanese often reads as Shift-JIS without a byte left over (こんにちは reads as
// 縺薙ｓ縺ｫ縺｡縺ｯ), so over Shift-JIS the bytes that came are also read as UTF-8: a message whose
// bytes are well-formed UTF-8 whose every character beyond ASCII is Japanese (kana, kanji, the
// CJK punctuation, the full- and half-width forms), at least one of them a kana, is taken for
// UTF-8. Shift-JIS Japanese almost never is: its kana begin with 0x82 and 0x83, which UTF-8 reads
// only inside a character, and its single bytes beyond ASCII, the half-width kana, pair up as
// UTF-8 into Latin letters at most, never kana. The other way round nothing more is tried:
// Shift-JIS that reads as UTF-8 is that rare, and UTF-8's accented Latin letters read as
// Shift-JIS half-width kana, so a rule for it would name the mismatch to every French player.

#include "core/wire/sockets.h"
#include "core/wire/wire_charset.h"

#include <string_view>

namespace tablelink {

// `text` as a handler reads it, one message's; `wire` the bytes it came as, when known (over
// UTF-8 the same). A UTF-8 sequence cut off at its end is no sign: the message itself may have
// been cut there.
bool readsAsOtherCodePage(std::string_view text, WireCharset chosen,
                          std::optional<std::string_view> wire);

constexpr WireCharset otherCodePage(WireCharset charset) {
    return charset == WireCharset::Utf8 ? WireCharset::ShiftJis : WireCharset::Utf8;
}

// One connection's watch, so that the mismatch is named once, at its first sign.
class CodePageWatch {
public:
    explicit CodePageWatch(WireCharset chosen = WireCharset::Utf8) : m_chosen(chosen) {}

    // True for the first message since the watch began that reads as another code page; `end`
    // tells the bytes a message came as.
    bool firstMismatch(std::string_view message, const WireEnd& end);
    WireCharset chosen() const { return m_chosen; }

private:
    WireCharset m_chosen;
    bool m_seen = false;
};

} // namespace tablelink
