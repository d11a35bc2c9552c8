#pragma once
// Integer arithmetic as the game systems' commands write it: decimal numbers, + - * /, signs in
// front of any operand (also repeated: "+-4" is -4) and brackets. "/" rounds down unless a letter
// follows the divisor: U or C round up, R to the nearest with halves away from zero, F down.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tablelink {

// None when `text` as a whole is no such expression, divides by 0 or leaves 64 bits.
std::optional<std::int64_t> evaluateIntegerExpr(std::string_view text);

// True when every character of `text` is one an expression can hold without brackets.
bool isPlainExprText(std::string_view text);

} // namespace tablelink
