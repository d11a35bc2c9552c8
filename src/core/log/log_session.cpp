/*
 * Turns a session into a file name and a header title. Only the name filters the address, since
 * the title is text to read and not a path.
 */
#include "core/log/log_session.h"

namespace tablelink {

namespace {
constexpr std::size_t MaxNamePart = 64;

bool keptInName(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}
} // namespace

std::string fileNamePart(std::string_view text) {
    std::string part;
    // The cut counts bytes and may split a character, which does no harm as each of its bytes
    // becomes '_' anyway. "::1" gives "__1".
    for (const char c : text.substr(0, MaxNamePart))
        part += keptInName(c) ? c : '_';
    // "." and ".." alone would read as folders to a person, if not to the system.
    if (part.empty() || part.find_first_not_of('.') == std::string::npos)
        part.insert(0, "_");
    return part;
}

std::string logFileBaseName(const LogSession& session, const LocalTime& started) {
    std::string name = fileStamp(started);
    if (session.role == LogSession::Role::Server)
        name += "_server-";
    else
        name += "_client-" + fileNamePart(session.address) + "-";
    name += std::to_string(session.port);
    return name;
}

std::string logSessionTitle(const LogSession& session) {
    const std::string port = "ポート " + std::to_string(session.port);
    if (session.role == LogSession::Role::Server)
        return "サーバー " + port;
    return "クライアント " + session.address + " " + port;
}

} // namespace tablelink
