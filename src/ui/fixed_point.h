#pragma once
// Numbers held as a signed 64-bit count of ten-thousandths, the form in which the numeric field
// reads and writes its text. Plain C++ so that the conversions can be tested without widgets.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tablelink {

// Raised when a number has no fixed-point form: its ten-thousandfold is outside 64 bits.
class InvalidOperation : public std::runtime_error {
public:
    InvalidOperation() : std::runtime_error("Invalid floating point operation") {}
};

// Reads `text`: leading spaces (U+0020 only), an optional sign, digits, optionally the separator
// and more digits (at least one digit or the separator), an optional exponent ("E" or "e", sign,
// digits that may be empty), trailing spaces. Empty when the text does not have that form or the
// number does not fit.
std::optional<std::int64_t> parseFixedPoint(std::u32string_view text, char32_t decimalSeparator);

// `value` to the nearest ten-thousandth, ties to even; throws InvalidOperation when out of range.
std::int64_t toFixedPoint(long double value);

long double fixedPointToExtended(std::int64_t tenThousandths);

// "-", the integer part, then the separator and up to four fraction digits when the fraction is not
// zero. No thousands separator, no exponent.
std::u32string formatFixedPoint(std::int64_t tenThousandths, char32_t decimalSeparator);

} // namespace tablelink
