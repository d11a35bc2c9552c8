#pragma once
// Comma text: the wire form of a message and of the participant list. The rules are stated at the
// top of comma_text.cpp. Bytes in, bytes out; this file depends on the standard library alone.

#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

// For rows without zero bytes, decodeCommaText(encodeCommaText(rows)) == rows.
std::string encodeCommaText(const std::vector<std::string>& rows);
// Accepts every text and takes time linear in its length; bytes from the first zero byte on are
// ignored.
std::vector<std::string> decodeCommaText(std::string_view text);

// True when decoding `text` would end inside a quoted row that has no closing quote: the text is
// then the first part of a message whose rest has not arrived yet.
bool endsInOpenQuote(std::string_view text);

} // namespace tablelink
