#include "core/dice/system_dice_source.h"

#include <cstdint>
#include <cstdlib> // arc4random_uniform, glibc 2.36 on

namespace tablelink {

int SystemDiceSource::roll(int faces) {
    // arc4random_uniform rejects the values that would favour the low faces.
    return static_cast<int>(arc4random_uniform(static_cast<std::uint32_t>(faces))) + 1;
}

} // namespace tablelink
