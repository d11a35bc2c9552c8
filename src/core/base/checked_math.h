#pragma once
// Integer arithmetic that reports overflow instead of wrapping or being undefined.

#include <cstdint>
#include <limits>
#include <optional>

namespace tablelink {

inline std::optional<std::int64_t> checkedAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return std::nullopt;
    }
    return sum;
}

inline std::optional<std::int64_t> checkedSubtract(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) {
        return std::nullopt;
    }
    return difference;
}

inline std::optional<std::int64_t> checkedMultiply(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        return std::nullopt;
    }
    return product;
}

inline std::optional<std::int64_t> checkedNegate(std::int64_t a) {
    return checkedSubtract(0, a);
}

// Rounds towards minus infinity (-7/2 is -4), as dice bots do. `b` must not be 0.
inline std::optional<std::int64_t> checkedFloorDivide(std::int64_t a, std::int64_t b) {
    if (a == std::numeric_limits<std::int64_t>::min() && b == -1) {
        return std::nullopt;
    }
    std::int64_t quotient = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) {
        --quotient;
    }
    return quotient;
}

} // namespace tablelink
