#include "core/dice/dice_refusal.h"

namespace tablelink {

std::string_view diceNoticeText(DiceNotice notice) {
    switch (notice) {
    case DiceNotice::CommandTooLong:
        return "ダイスコマンドは200文字までです";
    case DiceNotice::TooManyDice:
        return "ダイスは一度に200個までです";
    case DiceNotice::TooManyDiceInLine:
        return "ダイスは繰り返しを合わせて1行に1000個までです";
    case DiceNotice::FacesOutOfRange:
        return "ダイスの面の数は1から10000までです";
    case DiceNotice::RepeatOutOfRange:
        return "繰り返しは1回から20回までです";
    case DiceNotice::NumberTooLarge:
        return "数が大きすぎて計算できません";
    case DiceNotice::DivisionByZero:
        return "0で割ることはできません";
    }
    return {};
}

} // namespace tablelink
