/*
 * Builds complete HTTP/1.1 answers as byte arrays, without touching a socket. pageResponse looks
 * the path up in a fixed table, reads the resource and adds the policy; whatever it cannot serve
 * goes to refusalResponse. Both end in response(), which writes the status line and the fields
 * they share.
 */
#include "web/web_page.h"

#include <QFile>

#include <algorithm>
#include <string>

namespace tablelink {

namespace {

struct PageFile {
    std::string_view path;
    const char* resource;
    const char* contentType;
};

// Only these exact paths are served, so a requested path is never used as a resource name:
// "/index.html" gets 404, although "/" delivers that file.
constexpr PageFile kPageFiles[] = {
    {"/", ":/tablelink/web/index.html", "text/html; charset=utf-8"},
    {"/app.js", ":/tablelink/web/app.js", "text/javascript; charset=utf-8"},
    {"/hmac.js", ":/tablelink/web/hmac.js", "text/javascript; charset=utf-8"},
    {"/style.css", ":/tablelink/web/style.css", "text/css; charset=utf-8"},
};

const char* reasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

// A Host the browser sent as it is, or nothing: a stray character must not end the policy.
bool isPlainHost(std::string_view host) {
    // "[::1]:8080" passes, while a space or a semicolon fails. The parameter is unsigned because
    // std::isalnum is undefined for negative values.
    return !host.empty() && std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

// `extraFields` must be empty or end each field with its own line break, because the blank line
// that ends the head follows directly. The length is counted in bytes.
QByteArray response(int status, const char* contentType, const QByteArray& body,
                    const QByteArray& extraFields = {}) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    out += "Content-Type: " + QByteArray(contentType) + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
           "Referrer-Policy: no-referrer\r\nConnection: close\r\n";
    out += extraFields;
    out += "\r\n";
    out += body;
    return out;
}

} // namespace

QByteArray pageResponse(const HttpRequestHead& request, std::string_view scheme) {
    if (request.method != "GET")
        return refusalResponse(405);
    const auto file = std::find_if(std::begin(kPageFiles), std::end(kPageFiles),
                                   [&](const PageFile& f) { return f.path == request.path; });
    if (file == std::end(kPageFiles))
        return refusalResponse(404);
    QFile resource(QString::fromLatin1(file->resource));
    if (!resource.open(QIODevice::ReadOnly))
        return refusalResponse(404);
    const std::string host = request.field("host");
    QByteArray connect = "'self'";
    if (isPlainHost(host))
        connect += ' ' + QByteArray(scheme == "https" ? "wss://" : "ws://") +
                   QByteArray::fromStdString(host);
    const QByteArray policy = "Content-Security-Policy: default-src 'none'; script-src 'self'; "
                              "style-src 'self'; img-src 'self'; connect-src " +
                              connect +
                              "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\n";
    return response(200, file->contentType, resource.readAll(), policy);
}

// The body is the reason itself, so 404 sends "Not Found" and a line break, 10 bytes.
QByteArray refusalResponse(int status) {
    return response(status, "text/plain; charset=utf-8", QByteArray(reasonOf(status)) + "\n");
}

} // namespace tablelink
