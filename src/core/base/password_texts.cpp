/*
 * Builds the Japanese password notices as owned strings: fixed texts are copied from the header's
 * constants, and a wait or an address is joined in here. passwordNotice chooses by trouble first
 * and looks at the kind only for a wrong password.
 */
#include "core/base/password_texts.h"

namespace tablelink {

std::string passwordTriesNotice(std::chrono::seconds wait) {
    return "パスワードの試行が多すぎます。" + std::to_string(wait.count()) +
           " 秒後にもう一度試してください";
}

std::string passwordNotice(const PasswordRequest& request) {
    switch (request.trouble) {
    case PasswordTrouble::Missing:
        return std::string(PasswordMissingNotice);
    case PasswordTrouble::Wrong:
        return std::string(request.kind == PasswordKind::Table ? PasswordWrongNotice
                                                               : GmPasswordWrongNotice);
    case PasswordTrouble::TooManyTries:
        return passwordTriesNotice(request.retryAfter);
    case PasswordTrouble::NotTaken:
        return std::string(GmPasswordNotTakenNotice);
    }
    // Each enumerator returns above, so only a value outside the enum gets here and gives an empty
    // notice.
    return {};
}

std::string wrongPasswordFromNotice(std::string_view address) {
    return std::string(address) + " からの接続はパスワードが違うため断りました";
}

std::string wrongGmPasswordFromNotice(std::string_view address) {
    return std::string(address) + " からのゲームマスターのパスワードが違いました";
}

} // namespace tablelink
