// Decodes arbitrary bytes and checks what must hold for every text: the open-quote test agrees
// with the decoder, and the decoded rows survive another round through the codec.

#include "core/wire/comma_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "comma text: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tablelink::decodeCommaText;
    using tablelink::encodeCommaText;
    using tablelink::endsInOpenQuote;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> rows = decodeCommaText(text);
    const bool open = endsInOpenQuote(text);

    // Nothing after the first zero byte counts.
    const std::string_view head = text.substr(0, text.find('\0'));
    check(decodeCommaText(head) == rows, "bytes after the zero byte changed the rows");
    check(endsInOpenQuote(head) == open, "bytes after the zero byte changed the open quote");

    // An open quoted row is closed by one more quote, which gives back the byte that was dropped.
    if (open) {
        check(!rows.empty() && head.find('"') != head.npos, "open quote without a quoted row");
        const std::string closed = std::string(head) + '"';
        check(!endsInOpenQuote(closed), "a closing quote left the row open");
        std::vector<std::string> full = decodeCommaText(closed);
        check(full.size() == rows.size(), "a closing quote changed the row count");
        if (!full.back().empty()) {
            full.back().pop_back();
        }
        check(full == rows, "the open row is not the closed row minus its last byte");
    }

    const std::string wire = encodeCommaText(rows);
    check(!endsInOpenQuote(wire), "an encoding ends in an open quote");
    check(decodeCommaText(wire) == rows, "decoding the encoding changed the rows");
    return 0;
}
