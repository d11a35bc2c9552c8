/*
 * Turns the bytes of a request head into a method, a path and a map of fields, and judges from
 * that map whether a WebSocket may be opened. requestHeadEnd measures the head and
 * parseRequestHead reads one strictly, giving nothing at the first malformed line. Names are put
 * in lower case both when stored and when looked up, so the two must keep using the same
 * lowerCase.
 */
#include "web/http_request_head.h"

#include <algorithm>
#include <cctype>

namespace tablelink {

namespace {

// tolower is defined only for unsigned char values and EOF, hence the lambda's parameter type: a
// plain char above 127 could be negative.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Visible ASCII without a colon, at least one character. A space or tab fails, so "Host :" is no
// field name.
bool isToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return c > 32 && c < 127 && c != ':';
    });
}

// A comma list of tokens holding `token`, compared without case ("keep-alive, Upgrade").
bool listHolds(std::string_view list, std::string_view token) {
    // `rest` is a view into `lower`, which has to outlive the loop. Only the list is lowered, so
    // `token` must be passed in lower case.
    const std::string lower = lowerCase(list);
    std::string_view rest = lower;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        if (trimmed(rest.substr(0, comma)) == token)
            return true;
        if (comma == std::string_view::npos)
            break;
        // For "keep-alive, Upgrade" the comma is at 10: 11 characters go, and " upgrade" is
        // trimmed and compared next.
        rest.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace

std::string HttpRequestHead::field(std::string_view name) const {
    const auto it = fields.find(lowerCase(name));
    return it == fields.end() ? std::string() : it->second;
}

bool HttpRequestHead::asksForWebSocket() const {
    return method == "GET" && listHolds(field("connection"), "upgrade") &&
           listHolds(field("upgrade"), "websocket");
}

bool HttpRequestHead::comesFromOwnOrigin(std::string_view scheme) const {
    const std::string host = field("host");
    const std::string origin = field("origin");
    return !host.empty() && lowerCase(origin) == lowerCase(std::string(scheme) + "://" + host);
}

std::optional<std::size_t> requestHeadEnd(std::string_view bytes) {
    const std::size_t at = bytes.find("\r\n\r\n");
    if (at == std::string_view::npos)
        return std::nullopt;
    // The four bytes of the blank line count as head: "GET / HTTP/1.1" followed by it ends at 14 +
    // 4 = 18.
    return at + 4;
}

std::optional<HttpRequestHead> parseRequestHead(std::string_view head) {
    if (head.size() > HttpRequestHead::MaxBytes)
        return std::nullopt;
    HttpRequestHead request;
    std::size_t lineEnd = head.find("\r\n");
    if (lineEnd == std::string_view::npos)
        return std::nullopt;
    const std::string_view requestLine = head.substr(0, lineEnd);
    const std::size_t firstSpace = requestLine.find(' ');
    // With no first space, npos + 1 wraps to 0 and this search finds nothing either; both are
    // checked before any substr uses them.
    const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos ||
        !requestLine.substr(secondSpace + 1).starts_with("HTTP/1."))
        return std::nullopt;
    request.method = std::string(requestLine.substr(0, firstSpace));
    const std::string_view target =
        requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    if (!isToken(request.method) || !target.starts_with('/'))
        return std::nullopt;
    // "/a?b=1" gives "/a"; without a query find returns npos and substr keeps the whole target.
    request.path = std::string(target.substr(0, target.find('?')));
    std::size_t at = lineEnd + 2;
    while (at < head.size()) {
        lineEnd = head.find("\r\n", at);
        if (lineEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = head.substr(at, lineEnd - at);
        at = lineEnd + 2;
        if (line.empty())
            break;
        // Splits at the first colon, so a value may hold more of them, as in "Host: table:8080". A
        // continuation line starts with a space or tab and fails isToken here.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return std::nullopt;
        // A repeated Host or Origin is someone's trick, never a browser's request.
        const auto [where, added] = request.fields.emplace(
            lowerCase(line.substr(0, colon)), std::string(trimmed(line.substr(colon + 1))));
        // emplace keeps the first value of a repeated field; other names may repeat, their later
        // values being ignored.
        if (!added && (where->first == "host" || where->first == "origin"))
            return std::nullopt;
    }
    return request;
}

} // namespace tablelink
