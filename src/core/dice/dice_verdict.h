#pragma once
// What a dice result says, for the colour of its line.

#include <string_view>

namespace tablelink {

enum class DiceVerdict { Neutral, Success, Failure };

// Read from the last step of a result text ("(2D6>=7) ＞ 9[4,5] ＞ 9 ＞ 成功"), also with a "#n "
// before it, the sender's "DiceBot : NAME " before it or a " [公開 #3]" after it: 成功 is a
// success, 失敗 a failure, 成功数K a success when K > 0 and a failure when K is 0. A choice is
// neutral whatever its items say, and so is every other text.
DiceVerdict verdictOf(std::string_view resultText);

} // namespace tablelink
