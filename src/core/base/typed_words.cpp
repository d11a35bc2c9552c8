/*
 * Finds by byte position where a word or a run of blanks ends. Calling blanksEnd and then wordEnd
 * from its result gives the bounds of one word.
 */
#include "core/base/typed_words.h"

namespace tablelink {

namespace {

constexpr std::string_view kIdeographicSpace = "\u3000";

// The length of the blank at `pos`, 0 when there is none.
std::size_t blankLength(std::string_view text, std::size_t pos) {
    // Without the cast, a signed char would make bytes from 0x80 up negative, and they would pass
    // as blanks.
    if (static_cast<unsigned char>(text[pos]) <= 0x20) {
        return 1;
    }
    if (text.substr(pos, kIdeographicSpace.size()) == kIdeographicSpace) {
        return kIdeographicSpace.size();
    }
    return 0;
}

} // namespace

std::size_t wordEnd(std::string_view text, std::size_t from) {
    std::size_t pos = from;
    while (pos < text.size() && blankLength(text, pos) == 0) {
        ++pos;
    }
    return pos;
}

std::size_t blanksEnd(std::string_view text, std::size_t from) {
    std::size_t pos = from;
    while (pos < text.size()) {
        const std::size_t length = blankLength(text, pos);
        if (length == 0) {
            break;
        }
        pos += length;
    }
    return pos;
}

} // namespace tablelink
