#pragma once
// The texts of a table's passwords: what a station notes when its server wants one, refuses it
// or takes it, and what the serving station notes of a wrong one. Never a password or a proof.

#include "core/base/password_request.h"

#include <chrono>
#include <string>
#include <string_view>

namespace tablelink {

inline constexpr std::string_view PasswordMissingNotice =
    "この卓はパスワードで保護されています。パスワードを指定して接続し直してください";
inline constexpr std::string_view PasswordWrongNotice =
    "パスワードが違うため、サーバーに断られました";
inline constexpr std::string_view GmPasswordWrongNotice =
    "ゲームマスターのパスワードが違います。参加者として参加しています";
inline constexpr std::string_view GmPasswordNotTakenNotice =
    "このサーバーはゲームマスターのパスワードを受け付けていません。参加者として参加しています";
inline constexpr std::string_view GmPasswordAcceptedNotice =
    "ゲームマスターのパスワードが確認されました";

// The server takes no try from this station's address for `wait`.
std::string passwordTriesNotice(std::chrono::seconds wait);

// What a station notes when `request` comes: the text of its kind and trouble.
std::string passwordNotice(const PasswordRequest& request);

// At the serving station: a connection from `address` gave a wrong password.
std::string wrongPasswordFromNotice(std::string_view address);
std::string wrongGmPasswordFromNotice(std::string_view address);

} // namespace tablelink
