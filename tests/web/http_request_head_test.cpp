// The request head the web endpoint reads before it answers or hands the socket over: which
// heads are requests at all, and which WebSocket requests come from the page's own origin.
#include "web/http_request_head.h"

#include <gtest/gtest.h>

#include <string>

namespace tablelink {
namespace {

TEST(HttpRequestHead, ReadsTheRequestLineAndFieldsAndRefusesWhatNoBrowserSends) {
    struct Case {
        const char* head;
        bool parses;
        // Expected path without its query, so "/app.js?x=1" must give "/app.js"; rows that must be
        // refused leave it empty, and it is not compared for them.
        const char* path;
    };
    // A missing Host is accepted, but a repeated Host or Origin is refused, and "Origin" with
    // "origin" counts as a repeat because field names ignore case.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", true, "/"},
        {"GET /app.js?x=1 HTTP/1.1\r\nHost: a\r\n\r\n", true, "/app.js"},
        {"GET / HTTP/1.0\r\n\r\n", true, "/"},
        {"GET http://a/ HTTP/1.1\r\n\r\n", false, ""}, // not a path
        {"GET / SPDY/3\r\n\r\n", false, ""},           // not HTTP/1
        {"GET /\r\n\r\n", false, ""},                  // no version
        {"GET / HTTP/1.1\r\nno colon\r\n\r\n", false, ""},
        {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", false, ""}, // which host?
        {"GET / HTTP/1.1\r\nOrigin: a\r\norigin: b\r\n\r\n", false, ""},
        {"GE T / HTTP/1.1\r\n\r\n", false, ""},
    };
    for (const Case& c : cases) {
        const auto head = parseRequestHead(c.head);
        EXPECT_EQ(head.has_value(), c.parses) << c.head;
        // A refused head holds no path to read, and a head that parsed against expectation has
        // already been reported above.
        if (head && c.parses) {
            EXPECT_EQ(head->path, c.path) << c.head;
        }
    }
}

TEST(HttpRequestHead, EndsAtTheFirstBlankLine) {
    EXPECT_EQ(requestHeadEnd("GET / HTTP/1.1\r\nHost: a\r\n"), std::nullopt);
    // The offset lies just past the blank line: 14 characters of request line plus two CRLF pairs
    // make 18, where "rest" begins.
    EXPECT_EQ(requestHeadEnd("GET / HTTP/1.1\r\n\r\nrest"), std::optional<std::size_t>(18));
}

TEST(HttpRequestHead, TakesAWebSocketOnlyFromThePagesOwnOrigin) {
    struct Case {
        const char* fields;
        bool webSocket;
        bool ownOrigin;
    };
    const Case cases[] = {
        {"Host: 192.168.1.20:8080\r\nOrigin: http://192.168.1.20:8080\r\n"
         "Connection: keep-alive, Upgrade\r\nUpgrade: websocket\r\n",
         true, true},
        {"Host: GM.local:8080\r\nOrigin: http://gm.LOCAL:8080\r\n"
         "Connection: Upgrade\r\nUpgrade: WebSocket\r\n",
         true, true},
        {"Host: 192.168.1.20:8080\r\nOrigin: http://evil.example\r\n"
         "Connection: Upgrade\r\nUpgrade: websocket\r\n",
         true, false},
        {"Host: 192.168.1.20:8080\r\nOrigin: http://192.168.1.20:8081\r\n"
         "Connection: Upgrade\r\nUpgrade: websocket\r\n",
         true, false},
        {"Host: 192.168.1.20:8080\r\nOrigin: https://192.168.1.20:8080\r\n"
         "Connection: Upgrade\r\nUpgrade: websocket\r\n",
         true, false},
        {"Host: 192.168.1.20:8080\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n", true, false},
        {"Origin: http://\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n", true, false},
        {"Host: a\r\nOrigin: http://a\r\nUpgrade: websocket\r\n", false, true},
    };
    for (const Case& c : cases) {
        // Each row ends its last field with CRLF, so the one added here forms the blank line.
        const auto head =
            parseRequestHead(std::string("GET /socket HTTP/1.1\r\n") + c.fields + "\r\n");
        // Stops the whole test on failure, since the checks below dereference the head.
        ASSERT_TRUE(head) << c.fields;
        EXPECT_EQ(head->asksForWebSocket(), c.webSocket) << c.fields;
        EXPECT_EQ(head->comesFromOwnOrigin("http"), c.ownOrigin) << c.fields;
    }
}

} // namespace
} // namespace tablelink
