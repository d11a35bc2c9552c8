#pragma once
// A table's code page (core/wire/wire_charset.h) where Qt meets it: its names, and the conversion
// between text and the wire's bytes, so that a table agrees on one code page: UTF-8, or Shift-JIS
// as Windows stations speak it (code page 932). The core works in UTF-8 and only counts what a
// text takes on the wire.

#include "core/wire/wire_charset.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

// "utf-8" and "shift-jis", as the settings and the command line spell them.
std::string_view textEncodingName(WireCharset encoding);
// Either name in any letter case; nothing for other names.
std::optional<WireCharset> textEncodingFromName(std::string_view name);

// False when this Qt has no converter for the code page (Shift-JIS needs Qt built with ICU).
bool isTextEncodingAvailable(WireCharset encoding);

// Never fails: bytes that do not decode, including a multi-byte sequence cut off at the end, show
// as U+FFFD.
QString decodeText(std::string_view bytes, WireCharset encoding);
// Nothing when some character has no form in the code page (an emoji or Hangul in Shift-JIS, a
// lone surrogate in either), so that no text is sent altered.
std::optional<std::string> encodeText(const QString& text, WireCharset encoding);
// Whether encodeText gives the station's UTF-8 `text` a form in the code page.
bool carriesText(std::string_view text, WireCharset encoding);

} // namespace tablelink
