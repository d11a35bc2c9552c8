#pragma once
// UTF-8, the station's text encoding, as code points and back.

#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

// None when `bytes` is not well-formed UTF-8 (overlong forms, surrogates and values past U+10FFFF
// included), so that a line from a station with another encoding is never half read.
std::optional<std::u32string> decodeUtf8(std::string_view bytes);
std::string encodeUtf8(std::u32string_view text);

} // namespace tablelink
