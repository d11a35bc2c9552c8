#pragma once
// What the server tells one connection before it applies a limit to it. The notice travels as
// an ordinary chat line ("Message") to that connection only, so every station shows it, and
// reads "[tablelink] <text>": it has no " : ", while every line a participant can get relayed
// begins with that participant's name and " : ", so a notice never passes for somebody's words
// nor a participant's line for a notice, whatever the names at the table.

#include "core/server/admission_policy.h"

#include <chrono>
#include <string>
#include <string_view>

namespace tablelink {

namespace serverNotice {
inline constexpr std::string_view Prefix = "[tablelink] ";
inline constexpr std::string_view TableFull = "接続数が上限に達しました";
inline constexpr std::string_view TooManyFromAddress = "同じアドレスからの接続が多すぎます";
inline constexpr std::string_view ChatTooFast = "発言が速すぎます。しばらく待ってください";
inline constexpr std::string_view RenameTooFast =
    "名前の変更が速すぎます。最後の名前を少し後に反映します";
inline constexpr std::string_view ChatTooLarge = "発言の量が多すぎます。しばらく待ってください";
inline constexpr std::string_view TableTooBusy = "卓全体の発言が多すぎます。しばらく待ってください";
inline constexpr std::string_view RollsTooFast = "ダイスが速すぎます。しばらく待ってください";
inline constexpr std::string_view JoinsTooFast =
    "同じアドレスからの参加が多すぎます。しばらく待ってください";
} // namespace serverNotice

// "参加の手続きが30秒以内にありませんでした", in whole seconds rounded up.
std::string joinTimeoutText(std::chrono::milliseconds timeout);
// Empty for Refusal::None.
std::string_view refusalText(Refusal refusal);
// The chat line that carries `text`.
std::string serverNoticeLine(std::string_view text);

} // namespace tablelink
