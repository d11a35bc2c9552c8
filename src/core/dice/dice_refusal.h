#pragma once
// Why a dice command was not rolled: each limit that keeps a roll small, and arithmetic that has no
// result. The texts go to the sender alone.

#include <string_view>

namespace tablelink {

inline constexpr int kMaxDicePerRoll = 200;
inline constexpr int kMaxFaces = 10000;
inline constexpr int kMaxRepeat = 20;
inline constexpr int kMaxCommandLength = 200; // characters, full-width ones counting as one

enum class DiceRefusal {
    CommandTooLong,
    TooManyDice,
    TooManyDiceInLine,
    FacesOutOfRange,
    RepeatOutOfRange,
    NumberTooLarge,
    DivisionByZero,
};

std::string_view diceRefusalText(DiceRefusal refusal);

} // namespace tablelink
