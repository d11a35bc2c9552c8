#pragma once
// The code page of this station's texts on the wire. The core relays bytes as they are; this is
// where they become display text and back, so a table agrees on one code page: UTF-8, or Shift-JIS
// as Windows stations speak it (code page 932).

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

enum class TextEncoding { Utf8, ShiftJis };

// "utf-8" and "shift-jis", as the settings and the command line spell them.
std::string_view textEncodingName(TextEncoding encoding);
// Either name in any letter case; nothing for other names.
std::optional<TextEncoding> textEncodingFromName(std::string_view name);

// False when this Qt has no converter for the code page (Shift-JIS needs Qt built with ICU).
bool isTextEncodingAvailable(TextEncoding encoding);

// Never fails: bytes that do not decode, including a multi-byte sequence cut off at the end, show
// as U+FFFD.
QString decodeText(std::string_view bytes, TextEncoding encoding);
// Nothing when some character has no form in the code page (an emoji or Hangul in Shift-JIS, a
// lone surrogate in either), so that no text is sent altered.
std::optional<std::string> encodeText(const QString& text, TextEncoding encoding);

} // namespace tablelink
