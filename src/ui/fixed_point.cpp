/*
 * Converts between decimal text, long double and a 64-bit count of ten-thousandths, so that 1.5 is
 * held as 15000. Parsing and toFixedPoint both end in roundToInt64, which does the rounding and
 * the range check; the parser reports a failure as nullopt, toFixedPoint by throwing.
 */
#include "ui/fixed_point.h"

#include <algorithm>
#include <cmath>

namespace tablelink {

namespace {

constexpr long double kInt64Low = -9223372036854775808.0L; // -2^63, exact in long double
constexpr long double kInt64High = 9223372036854775807.0L; // 2^63 - 1, exact in long double
// Exponents beyond this already take every digit string to infinity or zero.
constexpr std::int64_t kExponentCap = 100000;

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// 10^n by squaring; exact while the result is (up to 10^27).
long double powerOfTen(std::int64_t n) {
    long double result = 1.0L;
    long double base = 10.0L;
    // Each set bit of n multiplies in the matching power. For n = 5, binary 101, the result takes
    // 10 and then 10^4, giving 10^5.
    while (n > 0) {
        if ((n & 1) != 0) {
            result *= base;
        }
        base *= base;
        n >>= 1;
    }
    return result;
}

// Relies on the default rounding mode (to nearest, ties to even).
std::optional<std::int64_t> roundToInt64(long double x) {
    const long double rounded = std::nearbyint(x);
    if (!(rounded >= kInt64Low && rounded <= kInt64High)) { // NaN fails too
        return std::nullopt;
    }
    // The range is checked before this cast because converting a value that does not fit is
    // undefined behaviour.
    return static_cast<std::int64_t>(rounded);
}

} // namespace

// Takes optional spaces, a sign, digits with an optional separator and an optional exponent, then
// spaces to the end. "12.5" gives digits 125 and one fraction digit, so scale is 3 and the result
// 125000.
std::optional<std::int64_t> parseFixedPoint(std::u32string_view text, char32_t decimalSeparator) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipSpaces = [&] {
        while (i < n && text[i] == U' ') {
            ++i;
        }
    };

    skipSpaces();
    bool negative = false;
    if (i < n && (text[i] == U'+' || text[i] == U'-')) {
        negative = text[i] == U'-';
        ++i;
    }

    const std::size_t mantissaStart = i;
    long double digits = 0.0L;
    std::int64_t fractionDigits = 0;
    while (i < n && isDigit(text[i])) {
        // The separator is not counted into the value; fractionDigits puts it back through scale.
        // A very long number grows towards infinity, which roundToInt64 refuses.
        digits = digits * 10.0L + static_cast<long double>(text[i] - U'0');
        ++i;
    }
    if (i < n && text[i] == decimalSeparator) {
        ++i;
        while (i < n && isDigit(text[i])) {
            digits = digits * 10.0L + static_cast<long double>(text[i] - U'0');
            fractionDigits = std::min(fractionDigits + 1, kExponentCap);
            ++i;
        }
    }
    // Nothing was read after the sign, as in an empty text or "-".
    if (i == mantissaStart) {
        return std::nullopt;
    }

    std::int64_t exponent = 0;
    if (i < n && (text[i] == U'E' || text[i] == U'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < n && (text[i] == U'+' || text[i] == U'-')) {
            exponentNegative = text[i] == U'-';
            ++i;
        }
        while (i < n && isDigit(text[i])) {
            // Capped at every digit, so that a long exponent cannot overflow the integer.
            exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - U'0'), kExponentCap);
            ++i;
        }
        if (exponentNegative) {
            exponent = -exponent;
        }
    }

    skipSpaces();
    // Whatever is left over makes the whole text invalid, as in "1 2".
    if (i != n) {
        return std::nullopt;
    }

    // Dividing by an exact power of ten, rather than multiplying by an inexact reciprocal, keeps
    // ties such as 0.00025 exact.
    const std::int64_t scale = exponent - fractionDigits + 4;
    // For 0.00025, digits is 25 and scale is -1, so 25 / 10 gives exactly 2.5, which rounds to the
    // even 2.
    long double scaled = scale >= 0 ? digits * powerOfTen(scale) : digits / powerOfTen(-scale);
    if (negative) {
        scaled = -scaled;
    }
    return roundToInt64(scaled);
}

std::int64_t toFixedPoint(long double value) {
    const auto result = roundToInt64(value * 10000.0L);
    if (!result) {
        throw InvalidOperation();
    }
    return *result;
}

long double fixedPointToExtended(std::int64_t tenThousandths) {
    return static_cast<long double>(tenThousandths) / 10000.0L;
}

std::u32string formatFixedPoint(std::int64_t tenThousandths, char32_t decimalSeparator) {
    const bool negative = tenThousandths < 0;
    // Unsigned, so that -2^63 has a magnitude.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                             : static_cast<std::uint64_t>(tenThousandths);
    std::u32string text;
    if (negative) {
        // Written apart from the digits, because the whole part may be 0: -2500 becomes "-0.25"
        // with a point as separator.
        text += U'-';
    }
    for (char c : std::to_string(magnitude / 10000)) {
        text += static_cast<char32_t>(c);
    }
    std::uint64_t fraction = magnitude % 10000;
    if (fraction != 0) {
        // Filled from the right so that leading zeros stay: 120050 has the fraction 50, which
        // becomes "0050" and, trimmed, "005", giving 12.005.
        std::u32string digits(4, U'0');
        for (int k = 3; k >= 0; --k) {
            digits[static_cast<std::size_t>(k)] = static_cast<char32_t>(U'0' + fraction % 10);
            fraction /= 10;
        }
        // The fraction is not zero here, so a digit other than 0 is always found.
        digits.erase(digits.find_last_not_of(U'0') + 1);
        text += decimalSeparator;
        text += digits;
    }
    return text;
}

} // namespace tablelink
