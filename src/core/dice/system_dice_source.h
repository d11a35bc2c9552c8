#pragma once

#include "core/dice/dice_source.h"

namespace tablelink {

// Dice from the operating system's random source (glibc's arc4random_uniform over getrandom),
// every face equally likely.
class SystemDiceSource : public DiceSource {
public:
    int roll(int faces) override;
};

} // namespace tablelink
