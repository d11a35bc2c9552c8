#pragma once
// The HTTP answers of the web endpoint: the page, its script and its style from the program's
// resources, each with a Content-Security-Policy that lets the page load and connect to its
// own origin only, and a short refusal for everything else. Every answer closes the connection.

#include "web/http_request_head.h"

#include <QByteArray>

#include <string_view>

namespace tablelink {

// Where the page opens its WebSocket.
inline constexpr std::string_view kWebSocketPath = "/socket";

// `scheme` is "http" or "https", the socket's "ws" or "wss" follows it.
QByteArray pageResponse(const HttpRequestHead& request, std::string_view scheme);
// A refusal without a page: 400, 403, 404, 405, 431, 503.
QByteArray refusalResponse(int status);

} // namespace tablelink
