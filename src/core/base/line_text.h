#pragma once
// A log line made fit to be written as one line of UTF-8 text: control characters and line
// breaks (C0, DEL, C1 including NEL, U+2028, U+2029) become one blank each, and every byte
// sequence that is not UTF-8 becomes U+FFFD, as the window shows it.

#include <string>
#include <string_view>

namespace tablelink {

void appendLineText(std::string& out, std::string_view bytes);
std::string lineText(std::string_view bytes);

} // namespace tablelink
