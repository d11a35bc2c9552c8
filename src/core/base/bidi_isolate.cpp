/*
 * Both functions walk the UTF-8 text with utf8Step and move on by the step's length whether or not
 * the step was valid, so ill-formed bytes do not end the walk. canMoveNeighbours only looks and
 * stops at the first hit. isolatedText rebuilds the text between one opening and one closing mark,
 * counting the isolates that the text itself has open.
 */
#include "core/base/bidi_isolate.h"

#include "core/base/utf8_text.h"

namespace tablelink {

namespace {

constexpr char32_t kFirstStrongIsolate = 0x2068;
constexpr char32_t kPopDirectionalIsolate = 0x2069;

bool isIsolateInitiator(char32_t c) {
    return c >= 0x2066 && c <= 0x2068;
}

// Bidi class B: each one starts a new paragraph.
bool isParagraphSeparator(char32_t c) {
    return c == 0x0A || c == 0x0D || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2029;
}

bool isRightToLeftOrControl(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) ||   // Hebrew, Arabic, Syriac, Thaana, NKo, ...
           c == 0x200F || c == 0x061C ||     // right-to-left and Arabic letter marks
           (c >= 0x202A && c <= 0x202E) ||   // embeddings and overrides
           (c >= 0x2066 && c <= 0x2069) ||   // isolates
           (c >= 0xFB1D && c <= 0xFDFF) ||   // presentation forms
           (c >= 0xFE70 && c <= 0xFEFF) ||   //
           (c >= 0x10800 && c <= 0x10FFF) || // historic right-to-left scripts
           (c >= 0x1E800 && c <= 0x1EFFF);
}

} // namespace

bool canMoveNeighbours(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        // The ranges in isRightToLeftOrControl start at U+0590, so an ASCII byte can be passed
        // over without decoding it.
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const Utf8Step step = utf8Step(text, pos);
        if (step.valid && isRightToLeftOrControl(step.codePoint))
            return true;
        pos += step.length;
    }
    return false;
}

std::string isolatedText(std::string_view text) {
    std::string out;
    // The outer pair takes six bytes, three for each mark.
    out.reserve(text.size() + 8);
    appendUtf8(out, kFirstStrongIsolate);
    // Isolates opened by the text and not yet closed. It never falls below 0, which keeps the
    // outer isolate open up to the end.
    int openIsolates = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Step step = utf8Step(text, pos);
        const char32_t c = step.codePoint;
        const std::string_view bytes = text.substr(pos, step.length);
        pos += step.length;
        if (!step.valid) {
            // Ill-formed bytes are copied as they stand, not replaced.
            out += bytes;
        } else if (isParagraphSeparator(c)) {
            out += ' ';
        } else if (c == kPopDirectionalIsolate) {
            // In U+2067 a U+2069 b U+2069 the first end takes the count from 1 to 0 and is kept;
            // the second finds 0 and is dropped.
            if (openIsolates == 0)
                continue; // it would close ours
            --openIsolates;
            out += bytes;
        } else {
            openIsolates += isIsolateInitiator(c) ? 1 : 0;
            out += bytes;
        }
    }
    // One end for each isolate still open, then a last one for the mark written first.
    for (; openIsolates > 0; --openIsolates)
        appendUtf8(out, kPopDirectionalIsolate);
    appendUtf8(out, kPopDirectionalIsolate);
    return out;
}

} // namespace tablelink
