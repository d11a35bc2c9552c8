/*
 * Builds the sentences about a removal from shared pieces, and recognises the removed station's
 * notices by the same pieces.
 */
#include "core/state/removal_notice.h"

namespace tablelink {

namespace {

constexpr std::string_view kServerNoticePrefix = "[tablelink] ";
// isRemovalNotice looks for this too, so a station built with another wording would not recognise
// the notice.
constexpr std::string_view kRemovedPrefix = "ゲームマスターによりこの卓から";

std::string_view verb(Removal removal) {
    return removal == Removal::Ban ? "締め出されました" : "外されました";
}

std::string reasonPart(std::string_view reason) {
    return reason.empty() ? std::string() : " (理由: " + std::string(reason) + ")";
}

} // namespace

std::string removedText(Removal removal, std::string_view reason) {
    return std::string(kRemovedPrefix) + std::string(verb(removal)) + reasonPart(reason);
}

std::string removalAnnouncement(std::string_view name, Removal removal, std::string_view reason) {
    return std::string(name) + " はゲームマスターにより卓から" + std::string(verb(removal)) +
           reasonPart(reason);
}

bool isRemovalNotice(std::string_view line) {
    if (!line.starts_with(kServerNoticePrefix))
        return false;
    const std::string_view text = line.substr(kServerNoticePrefix.size());
    // The removal is matched by its start, as verb and reason vary; the refusal has no variable
    // part and must match whole.
    return text.starts_with(kRemovedPrefix) || text == kBannedText;
}

} // namespace tablelink
