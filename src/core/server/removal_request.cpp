/*
 * Reads a typed removal command into a request, and writes such a command from its parts. Names
 * are matched by the whisper parser.
 */
#include "core/server/removal_request.h"

#include "core/state/whisper_address.h"

namespace tablelink {

namespace {
// The closing blank is part of the match, so "/kicks Ann" and a bare "/kick" are no requests.
constexpr std::string_view kKick = "/kick ";
constexpr std::string_view kBan = "/ban ";
} // namespace

std::optional<RemovalRequest> removalRequestOf(std::string_view text,
                                               const std::vector<std::string>& rows) {
    RemovalRequest request;
    std::string_view rest;
    if (text.starts_with(kKick)) {
        rest = text.substr(kKick.size());
    } else if (text.starts_with(kBan)) {
        request.removal = Removal::Ban;
        rest = text.substr(kBan.size());
    } else {
        return std::nullopt;
    }
    // The name is read as a whisper's addressee is, without "GM" standing for anyone.
    const std::string addressed = "@" + std::string(rest);
    const WhisperAddress address = addressOfWhisper(addressed, rows, -1);
    request.named = std::string(address.named);
    // With no row found the request is still returned, its row at -1, so that the caller can
    // answer it instead of relaying the line as chat.
    if (address.kind == WhisperAddress::Kind::Row) {
        request.row = address.row;
        // textStart counts the "@" put in front, so the reason is cut from addressed; cut from
        // rest, it would lose its first character.
        request.reason = addressed.substr(address.textStart);
    }
    return request;
}

std::string removalRequestLine(Removal removal, std::string_view name, std::string_view reason) {
    std::string line(removal == Removal::Ban ? kBan : kKick);
    line += name;
    if (!reason.empty())
        line += " " + std::string(reason);
    return line;
}

std::string nobodyNamedText(std::string_view named) {
    return "その名前の参加者はいません: " + std::string(named);
}

} // namespace tablelink
