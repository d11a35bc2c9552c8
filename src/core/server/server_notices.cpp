/*
 * Words the limits for the connection they hit: a reason text is chosen or built here, then
 * prefixed into a chat line.
 */
#include "core/server/server_notices.h"

namespace tablelink {

std::string joinTimeoutText(std::chrono::milliseconds timeout) {
    // 1500 ms gives 2; truncation would name a shorter time than was allowed.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(timeout).count();
    return "参加の手続きが" + std::to_string(seconds) + "秒以内にありませんでした";
}

std::string_view refusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::TableFull:
        return serverNotice::TableFull;
    case Refusal::TooManyFromAddress:
        return serverNotice::TooManyFromAddress;
    case Refusal::JoinsTooFast:
        return serverNotice::JoinsTooFast;
    case Refusal::None:
        break;
    }
    // Reached for None; without a default case, compilers can warn about an unhandled Refusal.
    return {};
}

std::string serverNoticeLine(std::string_view text) {
    std::string line(serverNotice::Prefix);
    line += text;
    return line;
}

} // namespace tablelink
