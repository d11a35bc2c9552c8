#pragma once
// Right-to-left text drawn beside a name or a time: the window and the saved log put it in an
// isolate of its own, so that it cannot carry the name or the time to the other side.

#include <string>
#include <string_view>

namespace tablelink {

// True when the UTF-8 `text` holds a right-to-left letter, an Arabic digit or a bidi control:
// only such text can move what is drawn around it. Whole right-to-left blocks count, assigned or
// not, so that a letter of a newer Unicode version is not missed.
bool canMoveNeighbours(std::string_view text);

// The text inside a first-strong isolate (U+2068 ... U+2069), for drawing after the speaker:
// whatever bidi controls the text holds, they cannot move the name. Isolate ends that the text
// did not open are removed, isolates it left open are closed, and paragraph separators (which end
// every isolate) become blanks.
std::string isolatedText(std::string_view text);

} // namespace tablelink
