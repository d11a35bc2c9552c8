#pragma once
// The one form of a name that stands before chat lines, a participant's row or a character, and
// the form by which two names are told apart. A name is drawn by every view, so that two names
// that draw alike must be one name:
//   - bytes that are not UTF-8 become U+FFFD, one per maximal ill-formed subpart, the way every
//     view shows them;
//   - control characters (C0, DEL, C1), U+2028, U+2029 and bidi controls become blanks;
//   - default-ignorable code points (zero-width characters, variation selectors, tag characters,
//     the soft hyphen, U+034F, invisible operators ...) are removed: views draw them as nothing;
//   - the rest is put in NFC, so that a decomposed accent is the precomposed one;
//   - '>', '＞' and '﹥' become blanks: a dice result follows its roller's name in steps after
//     " ＞ ", so a name that held one could begin a real DiceBot line with a fake result;
//   - blanks and invisible spaces at either end are trimmed; inner blanks are kept;
//   - blanks before a colon that a blank follows, or that ends the name, are removed ("Al : ice"
//     becomes "Al: ice"): a view splits a chat line at its first " : ", so a name never holds one;
//   - at most `maxBytes` bytes of UTF-8, cut at a code point.
// Names are then told apart by their caseless form (unicode_forms.h): "Alice", "alice" and
// "ＡＬＩＣＥ" are one name.

#include <cstddef>
#include <string>
#include <string_view>

namespace tablelink {

inline constexpr std::size_t MaxNameBytes = 100;

std::string displayNameForm(std::string_view name, std::size_t maxBytes = MaxNameBytes);

// Equal for two names that draw alike up to case and width.
std::string nameIdentity(std::string_view name);

// Names beginning with "DiceBot" in any case or width are the dice's: every station takes a line
// that begins with "DiceBot : " for the serving station's own.
bool isDiceBotName(std::string_view name);

} // namespace tablelink
