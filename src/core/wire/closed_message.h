#pragma once
// The form in which a tablelink station writes a message: the argument always quoted, then one
// line feed. Every decoder reads `GMUser,"0"` + LF as the rows GMUser / 0, like `GMUser,0`: a
// blank after a row is skipped. The quote keeps the message from running into the next one that
// the receiver reads with it; the line feed tells the receiver at once that the quote closed the
// row (a '"' in its place would have made '""', a quote inside the row), so a MessageFramer
// delivers the message without waiting for an idle gap. The command row is written by the comma
// text rules (the protocol's commands are plain).

#include <string>
#include <string_view>

namespace tablelink {

// For texts without zero bytes, decodeCommaText gives back exactly {command, argument}.
std::string encodeClosedMessage(std::string_view command, std::string_view argument);
// The same bytes, appended to `out`.
void appendClosedMessage(std::string& out, std::string_view command, std::string_view argument);

} // namespace tablelink
