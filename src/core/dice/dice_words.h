#pragma once
// The words of a dice result that the engine writes and the readers of result lines look for.

#include <string_view>

namespace tablelink::dice {

inline constexpr std::string_view kStepSeparator = " ＞ "; // a blank, U+FF1E, a blank
inline constexpr std::string_view kSuccess = "成功";
inline constexpr std::string_view kFailure = "失敗";
inline constexpr std::string_view kSuccessCount = "成功数";

} // namespace tablelink::dice
