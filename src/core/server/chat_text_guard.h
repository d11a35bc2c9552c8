#pragma once
// Keeps a chat line from posing as another: as one line under its sender's name at the server,
// and as plain visible text in the readable headless output (the views draw the name apart from
// the text through core/base/speaker_split.h). Bytes that are not UTF-8 pass the server unchanged
// (stations of another code page still read each other); the guards act on well-formed sequences
// only. Depends on the standard library alone.

#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

// Server side, before a line is relayed or logged: C0 controls (line breaks and tabs included),
// DEL, C1 controls, U+2028 and U+2029 become blanks. Bidi controls stay; views isolate the text.
std::string safeChatLine(std::string_view line);

// A participant's line counts when it begins with the name its connection last declared followed
// by " : "; it is then relayed with its row's name in that place and the rest made safe.
std::optional<std::string> attributedLine(std::string_view line, std::string_view declaredName,
                                          std::string_view rowName);

// The readable headless output: C0 controls become their control pictures (U+2400 ... U+241F,
// "␊" for a line feed) and DEL "␡" (U+2421); C1 controls, U+2028, U+2029, bidi controls and bytes
// that are not UTF-8 become U+FFFD. The result is valid UTF-8 and draws as one line in order.
std::string visibleText(std::string_view bytes);

} // namespace tablelink
