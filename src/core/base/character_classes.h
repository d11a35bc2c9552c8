#pragma once
// Classes of code points that the text guards replace: those that break a line or steer the
// order in which a line is drawn, so that one text could pose as another.

namespace tablelink {

// C0, DEL and C1.
inline bool isControlCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

inline bool isLineOrParagraphSeparator(char32_t c) {
    return c == 0x2028 || c == 0x2029;
}

// Embeddings, overrides, isolates and the implicit marks (LRM, RLM, ALM).
inline bool isBidiControl(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

} // namespace tablelink
