/*
 * Gives each refusal its fixed Japanese notice for the sender. The numbers are written into the
 * texts by hand, so a limit constant and its notice must be changed together, and a new refusal
 * needs its own case.
 */
#include "core/dice/dice_refusal.h"

namespace tablelink {

std::string_view diceRefusalText(DiceRefusal refusal) {
    switch (refusal) {
    case DiceRefusal::CommandTooLong:
        return "ダイスコマンドは200文字までです";
    case DiceRefusal::TooManyDice:
        return "ダイスは一度に200個までです";
    case DiceRefusal::TooManyDiceInLine:
        return "ダイスは繰り返しを合わせて1行に1000個までです";
    case DiceRefusal::FacesOutOfRange:
        return "ダイスの面の数は1から10000までです";
    case DiceRefusal::RepeatOutOfRange:
        return "繰り返しは1回から20回までです";
    case DiceRefusal::NumberTooLarge:
        return "数が大きすぎて計算できません";
    case DiceRefusal::DivisionByZero:
        return "0で割ることはできません";
    }
    return {};
}

} // namespace tablelink
