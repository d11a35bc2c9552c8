#pragma once
// The Unicode forms a name is identified by, from ICU's C library: Unicode's own data for
// composition and case, which a hand-written table would let fall behind. Qt Core on Debian links
// the same ICU, so the windowed and the headless station bring nothing new; the core still links
// no Qt.

#include <string>
#include <string_view>

namespace tablelink {

// Canonical composition (NFC): a decomposed "é" and a precomposed one are the same text.
std::u32string composedForm(std::u32string_view text);

// Code points that a renderer draws as nothing unless it supports them: zero-width characters,
// variation selectors, tag characters, the soft hyphen, U+034F, invisible operators, fillers ...
bool isDefaultIgnorable(char32_t c);

// NFKC with case folding and the default-ignorables removed: texts that differ only in case, in
// width (ＡＢＣ, ｶﾅ), in compatibility forms or in invisible code points have one caseless form.
std::u32string caselessForm(std::u32string_view text);

} // namespace tablelink
