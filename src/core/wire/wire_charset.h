#pragma once
// The code page of a connection's bytes on the wire, as far as the station's logic needs it: the
// socket layer turns Shift-JIS into UTF-8 on the way in, so the bytes a handler reads are not the
// bytes that were sent, and a maximum stated for the wire must be counted as the wire had them.

#include <string_view>

namespace tablelink {

enum class WireCharset { Utf8, ShiftJis };

// "utf-8" and "shift-jis", as the settings, the command line and the notices spell them.
constexpr std::string_view codePageName(WireCharset charset) {
    return charset == WireCharset::ShiftJis ? "shift-jis" : "utf-8";
}

} // namespace tablelink
