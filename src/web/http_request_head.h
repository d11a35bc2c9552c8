#pragma once
// The head of an HTTP/1.1 request, as the web endpoint reads it before it answers with the page
// or hands the socket to the WebSocket server: the request line and the header fields, names in
// lower case. Anything else of HTTP (bodies, continuation lines, pipelining) the endpoint refuses.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

struct HttpRequestHead {
    // More than any browser sends for the page; a longer head is refused.
    static constexpr std::size_t MaxBytes = 16 * 1024;

    std::string method;
    std::string path; // without the query
    std::map<std::string, std::string> fields;

    // The field's value, empty when it is absent.
    std::string field(std::string_view name) const;
    bool asksForWebSocket() const;
    // The page's own origin as the browser reached it ("http://" and the Host field) is the only
    // one whose WebSocket is taken, so that no other site's page can sit at the table in its
    // visitor's name.
    bool comesFromOwnOrigin(std::string_view scheme) const;
};

// Where the head ends (just after its blank line) in `bytes`; none while it is not complete.
std::optional<std::size_t> requestHeadEnd(std::string_view bytes);
// None for a head that is not a well-formed request.
std::optional<HttpRequestHead> parseRequestHead(std::string_view head);

} // namespace tablelink
