#pragma once
// Comma text: the wire form of a message and of the participant list. The rules are stated at the
// top of comma_text.cpp. Bytes in, bytes out; this file depends on the standard library alone.

#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

std::string encodeCommaText(const std::vector<std::string>& rows);
std::vector<std::string> decodeCommaText(std::string_view text);

// True when decoding `text` would end inside a quoted row that has no closing quote: the text is
// then the first part of a message whose rest has not arrived yet.
bool endsInOpenQuote(std::string_view text);

} // namespace tablelink
