/*
 * Words the server's limit notices, choosing a fixed text for a refusal or building one around the
 * join timeout.
 */
#include "core/server/limit_notices.h"

namespace tablelink {

std::string joinTimeoutText(std::chrono::milliseconds timeout) {
    // Rounded up, so that 1500 ms reads as 2 seconds and 300 ms never as 0.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(timeout).count();
    return "参加の手続きが" + std::to_string(seconds) + "秒以内にありませんでした";
}

std::string_view refusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::TableFull:
        return notice::TableFull;
    case Refusal::TooManyFromAddress:
        return notice::TooManyFromAddress;
    case Refusal::JoinsTooFast:
        return notice::JoinsTooFast;
    case Refusal::None:
        break;
    }
    return {};
}

std::string noticeLine(std::string_view text) {
    std::string line(notice::Prefix);
    line += text;
    return line;
}

} // namespace tablelink
