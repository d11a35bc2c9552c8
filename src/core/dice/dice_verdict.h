#pragma once
// What a dice result says, read from its text alone, so that every station colours a line the
// same way whatever the table's game system.

#include <string_view>

namespace tablelink {

struct DiceFlags {
    bool success = false;
    bool failure = false;
    bool critical = false; // a critical, a special, a double or better, an exploded roll
    bool fumble = false;
    bool operator==(const DiceFlags&) const = default;
};

// Read from a result text ("(2D6>=7) ＞ 9[4,5] ＞ 9 ＞ 成功"), also with a "#n " before it, the
// sender's "DiceBot : NAME " before it or a " [公開 #3]" after it: the last step names the
// verdict (成功, 失敗, 成功数K, and the words of the game systems). A choice says nothing whatever
// its items say, and so does every other text.
DiceFlags diceFlagsOf(std::string_view resultText);

// The colour a result takes: a critical counts as a success and a fumble as a failure unless the
// result says the opposite too; a combination roll that partly succeeded has its own.
enum class DiceVerdict { Neutral, Success, Failure, Partial };
DiceVerdict verdictOf(std::string_view resultText);

} // namespace tablelink
