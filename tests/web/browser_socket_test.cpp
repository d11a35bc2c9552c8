// The web endpoint over loopback: a JSON client written here (a Qt WebSocket, as a page's script
// would use one) at a serving station on the real socket layer, beside unmodified TCP peers. A
// browser seat is a participant like a TCP connection: the same names, routes and limits, and
// it receives JSON events, never the wire's bytes.
#include "../qtnet/net_test_support.h"

#include "core/base/password_texts.h"
#include "core/dice/fixed_dice_source.h"
#include "core/wire/closed_message.h"
#include "qtnet/tls_identity.h"
#include "web/web_table.h"

#include <QJsonArray>
#include <QMessageAuthenticationCode>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <signal.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tablelink::test {
namespace {

// A page's side of the socket: every event it was sent, in order.
class JsonClient {
public:
    // Over TLS when `pinned` names the certificate's fingerprint: that certificate alone is taken,
    // as a player who compared it would.
    JsonClient(quint16 port, const QString& origin, const QString& pinned = {}) : m_socket(origin) {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& m) {
            m_raw.push_back(m);
            m_events.push_back(QJsonDocument::fromJson(m.toUtf8()).object());
        });
        QObject::connect(&m_socket, &QWebSocket::disconnected, [this] { m_closed = true; });
        QObject::connect(&m_socket, &QWebSocket::sslErrors,
                         [this, pinned](const QList<QSslError>& errors) {
                             for (const QSslError& error : errors)
                                 if (certificateFingerprint(error.certificate()) != pinned)
                                     return;
                             m_socket.ignoreSslErrors();
                         });
        m_socket.open(QUrl(QStringLiteral("%1://127.0.0.1:%2/socket")
                               .arg(pinned.isEmpty() ? "ws" : "wss")
                               .arg(port)));
    }
    explicit JsonClient(quint16 port)
        : JsonClient(port, QStringLiteral("http://127.0.0.1:%1").arg(port)) {}

    bool waitOpen() {
        return waitUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState; });
    }
    void send(const QJsonObject& request) {
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson()));
    }
    void say(const QString& text, int tab = 0) {
        send({{"t", "say"}, {"text", text}, {"tab", tab}});
    }
    bool closed() const { return m_closed; }
    QWebSocket& socket() { return m_socket; }

    // The texts of the line events, "SPEAKER : TEXT" (or the text alone).
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const QJsonObject& event : m_events) {
            if (event["t"] != "line")
                continue;
            const QString speaker = event["speaker"].toString();
            out.push_back(((event.contains("speaker") ? speaker + " : " : QString()) +
                           event["text"].toString())
                              .toStdString());
        }
        return out;
    }
    const std::vector<QJsonObject>& events() const { return m_events; }
    const std::vector<QString>& raw() const { return m_raw; }
    // The last event of kind `t`.
    QJsonObject last(const char* t) const {
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
            if ((*it)["t"] == t)
                return *it;
        return {};
    }
    bool waitForLine(const std::string& line) const {
        return waitUntil([&] { return holds(lines(), line); });
    }
    bool waitForLinePart(const std::string& part) const {
        return waitUntil([&] { return holdsPart(part) != nullptr; });
    }
    const QJsonObject* holdsPart(const std::string& part) const {
        for (const QJsonObject& event : m_events)
            if (event["t"] == "line" &&
                (event["speaker"].toString() + " : " + event["text"].toString())
                        .toStdString()
                        .find(part) != std::string::npos)
                return &event;
        return nullptr;
    }

private:
    QWebSocket m_socket;
    std::vector<QJsonObject> m_events;
    std::vector<QString> m_raw;
    bool m_closed = false;
};

// What one HTTP request to the endpoint is answered with, head and body; over TLS when `pinned`
// names the certificate's fingerprint, which alone is taken.
std::string httpAnswer(quint16 port, const std::string& request, const QString& pinned = {}) {
    QSslSocket socket;
    if (pinned.isEmpty()) {
        socket.connectToHost(QHostAddress::LocalHost, port);
    } else {
        QObject::connect(&socket, &QSslSocket::sslErrors, [&](const QList<QSslError>& errors) {
            if (certificateFingerprint(socket.peerCertificate()) == pinned && !errors.isEmpty())
                socket.ignoreSslErrors();
        });
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    }
    if (!socket.waitForConnected(10'000) ||
        (!pinned.isEmpty() && !waitUntil([&] { return socket.isEncrypted(); })))
        return {};
    socket.write(request.data(), static_cast<qint64>(request.size()));
    std::string answer;
    waitUntil([&] {
        answer += socket.readAll().toStdString();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    return answer + socket.readAll().toStdString();
}

// A page at another loopback address (127.0.0.2) that sends one request once its socket is
// open: a WebSocket handshake and one masked text frame, written by hand, since a QWebSocket
// cannot choose the address it comes from.
class PageFromElsewhere {
public:
    PageFromElsewhere(quint16 port, const QByteArray& request) {
        m_socket.bind(QHostAddress(QStringLiteral("127.0.0.2")));
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&m_socket, &QTcpSocket::connected, [this, port, request] {
            const QByteArray host = "127.0.0.1:" + QByteArray::number(port);
            m_socket.write("GET /socket HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
                           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n");
            m_frame = request;
        });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
            m_read += m_socket.readAll();
            if (m_frame.isEmpty() || !m_read.contains("\r\n\r\n"))
                return;
            // A client's frame is masked; this mask is all zero, which leaves the bytes as they
            // are.
            const QByteArray payload = std::exchange(m_frame, {});
            QByteArray frame("\x81", 1);
            frame += payload.size() < 126 ? char(0x80 | payload.size()) : char(0x80 | 126);
            if (payload.size() >= 126) {
                frame += char(payload.size() >> 8);
                frame += char(payload.size() & 0xFF);
            }
            frame += QByteArray(4, '\0') + payload;
            m_socket.write(frame);
        });
    }
    bool upgraded() const { return m_read.startsWith("HTTP/1.1 101"); }

private:
    QTcpSocket m_socket;
    QByteArray m_frame;
    QByteArray m_read;
};

// The serving station "GM" with its web page on a port the system chose.
class BrowserTable : public ::testing::Test {
protected:
    void SetUp() override {
        gm.station().setDiceSource(dice);
        gm.station().setOwnUserName("GM");
        prepare();
        web.setPort(0);
        gm.station().openServer(0);
        ASSERT_EQ(gm.state().mode(), StationMode::Server);
        ASSERT_TRUE(waitUntil([&] { return web.isListening(); }));
        port = web.localPort();
    }

    // Joins one at a time: the list must show each before the next one comes.
    JsonClient& join(const QString& name) {
        clients.push_back(std::make_unique<JsonClient>(port));
        JsonClient& client = *clients.back();
        EXPECT_TRUE(client.waitOpen());
        const int rows = gm.state().userList().size() + 1;
        client.send({{"t", "join"}, {"name", name}});
        EXPECT_TRUE(waitUntil([&] { return client.last("seat").contains("token"); }));
        EXPECT_TRUE(waitUntil([&] { return gm.state().userList().size() == rows; }));
        EXPECT_TRUE(
            waitUntil([&] { return client.last("users")["names"].toArray().size() == rows; }));
        return client;
    }
    // A page that comes back to the seat of `token`, holding the lines up to `seen`.
    JsonClient& comeBack(const QString& token, qint64 seen, const QString& name = "Alice") {
        clients.push_back(std::make_unique<JsonClient>(port));
        JsonClient& client = *clients.back();
        EXPECT_TRUE(client.waitOpen());
        client.send({{"t", "join"}, {"name", name}, {"seat", token}, {"seen", seen}});
        EXPECT_TRUE(waitUntil([&] { return client.last("seat").contains("token"); }));
        return client;
    }
    // Opens a page and asks to join, without waiting for the table to take it.
    JsonClient& open(const QString& name) {
        clients.push_back(std::make_unique<JsonClient>(port));
        JsonClient& client = *clients.back();
        EXPECT_TRUE(client.waitOpen());
        client.send({{"t", "join"}, {"name", name}});
        return client;
    }
    // The page's socket goes, as a reload or a network that drops does.
    void drop(JsonClient& client) {
        const int away = web.endpoint().awaySeatCount();
        client.socket().abort();
        EXPECT_TRUE(waitUntil([&] { return web.endpoint().awaySeatCount() == away + 1; }));
    }
    std::vector<std::string> gmLines() { return gm.state().chatLog(); }
    bool gmHolds(const std::string& line) {
        return waitUntil([&] { return holds(gmLines(), line); });
    }

    // Before the table opens.
    virtual void prepare() {}

    FixedDiceSource dice{std::vector<int>(200, 3)};
    TestStation gm;
    WebTable web{gm.station(), gm.serverSocket(), gm.alerts()};
    quint16 port = 0;
    std::deque<std::unique_ptr<JsonClient>> clients;
};

TEST_F(BrowserTable, PageAndScriptComeWithAPolicyOfTheirOwnOriginAndNothingElseIsServed) {
    struct Case {
        std::string request;
        std::string status;
    };
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const Case cases[] = {
        {"GET / HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 200 OK"},
        {"GET /app.js?v=1 HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 200 OK"},
        {"GET /style.css HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 200 OK"},
        {"GET /../etc/passwd HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404"},
        {"POST / HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", "HTTP/1.1 405"},
        {"GET / HTTP/1.1\r\n" + host + host + "\r\n", "HTTP/1.1 400"},
        {"nonsense\r\n\r\n", "HTTP/1.1 400"},
        {"GET / HTTP/1.1\r\nX: " + std::string(20'000, 'a') + "\r\n\r\n", "HTTP/1.1 431"},
        // A socket asked for by another site's page, or by none.
        {"GET /socket HTTP/1.1\r\n" + host +
             "Upgrade: websocket\r\nConnection: Upgrade\r\nOrigin: http://evil.example\r\n"
             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
         "HTTP/1.1 403"},
        {"GET /socket HTTP/1.1\r\n" + host +
             "Upgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
         "HTTP/1.1 403"},
    };
    for (const Case& c : cases) {
        const std::string answer = httpAnswer(port, c.request);
        EXPECT_TRUE(answer.starts_with(c.status))
            << c.request.substr(0, 60) << " -> " << answer.substr(0, 60);
        if (c.status.ends_with("200 OK")) {
            EXPECT_NE(answer.find("Content-Security-Policy: default-src 'none'; script-src 'self'"),
                      std::string::npos);
            EXPECT_NE(
                answer.find("connect-src 'self' ws://127.0.0.1:" + std::to_string(port) + ";"),
                std::string::npos);
        }
    }
    EXPECT_EQ(web.endpoint().seatCount(), 0);
}

TEST_F(BrowserTable, AForeignOriginGetsNoSeat) {
    JsonClient stranger(port, QStringLiteral("http://evil.example"));
    ASSERT_TRUE(waitUntil([&] { return stranger.closed(); }));
    EXPECT_EQ(gm.state().userList().size(), 1);
    EXPECT_EQ(web.endpoint().seatCount(), 0);
}

TEST_F(BrowserTable, APlayerJoinsChatsAndIsToldTheTableAsJson) {
    JsonClient& alice = join("Alice");
    EXPECT_EQ(alice.last("users")["names"].toArray(), (QJsonArray{"GM", "Alice"}));
    EXPECT_TRUE(waitUntil([&] { return alice.last("users")["gm"].toInt() == 0; }));
    EXPECT_EQ(alice.last("users")["me"].toString(), "Alice");
    EXPECT_EQ(alice.last("tabs")["names"].toArray(), (QJsonArray{"メイン", "雑談"}));

    gm.station().sendChatLine("ようこそ");
    ASSERT_TRUE(alice.waitForLine("GM : ようこそ"));
    const QJsonObject* line = alice.holdsPart("ようこそ");
    EXPECT_EQ((*line)["kind"], "chat");
    EXPECT_TRUE((*line)["colour"].toString().startsWith('#'));
    EXPECT_EQ((*line)["time"].toString().size(), 8);

    alice.say("よろしく");
    EXPECT_TRUE(gmHolds("Alice : よろしく"));
    // Every event is JSON: no wire command reaches the page.
    for (const QString& raw : alice.raw()) {
        EXPECT_TRUE(raw.startsWith('{')) << raw.toStdString();
        EXPECT_FALSE(raw.contains("\"Message\"") || raw.startsWith("Message")) << raw.toStdString();
    }
}

TEST_F(BrowserTable, APlayerSpeaksIntoATabAndAsTheImportedCharacter) {
    JsonClient& alice = join("Alice");
    alice.say("side", 1);
    EXPECT_TRUE(gmHolds("Alice : [雑談] side"));
    alice.send(
        {{"t", "character"},
         {"text",
          R"({"kind":"character","data":{"name":"執事","commands":"//SAN=55\n1D100<={SAN}"}})"}});
    ASSERT_TRUE(waitUntil([&] { return alice.last("character")["name"] == "執事"; }));
    EXPECT_EQ(alice.last("character")["palette"].toArray(), (QJsonArray{"1D100<={SAN}"}));
    alice.say("1D100<={SAN}");
    EXPECT_TRUE(gmHolds("執事 (Alice) : 1D100<=55"));
    alice.send({{"t", "character"}, {"text", R"({"kind":"character","data":)"}});
    ASSERT_TRUE(waitUntil([&] { return alice.last("refused").contains("text"); }));
}

TEST_F(BrowserTable, NamesFollowTheTableRulesWhateverTheTransport) {
    RawPeer tcp(gm.serverSocket().localPort());
    tcp.send(encodeClosedMessage("AddUser", "Alice"));
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 2; }));
    JsonClient& browserAlice = join("alice");
    EXPECT_EQ(browserAlice.last("users")["me"].toString(), "alice (2)");
    EXPECT_EQ(gm.state().userList().rows(), (std::vector<std::string>{"GM", "Alice", "alice (2)"}));
}

TEST_F(BrowserTable, ASecretRollReachesOnlyItsRollerAndTheGameMasterUntilRevealed) {
    JsonClient& alice = join("Alice");
    JsonClient& bob = join("Bob");
    alice.say("S2D6");
    ASSERT_TRUE(alice.waitForLinePart("[シークレット #1]"));
    EXPECT_EQ((*alice.holdsPart("[シークレット #1]"))["kind"], "secret");
    ASSERT_TRUE(bob.waitForLinePart("(シークレットダイス #1)"));
    EXPECT_TRUE(waitUntil([&] {
        for (const std::string& line : gmLines())
            if (line.find("[シークレット #1]") != std::string::npos)
                return true;
        return false;
    }));
    alice.say("sentinel");
    ASSERT_TRUE(bob.waitForLine("Alice : sentinel"));
    EXPECT_EQ(bob.holdsPart("S2D6"), nullptr);
    EXPECT_EQ(bob.holdsPart("[シークレット #1]"), nullptr);
    alice.say("OPEN#1");
    ASSERT_TRUE(bob.waitForLinePart("[公開 #1]"));
    // The seat checks the reveal against the commitment as every tablelink station does.
    const QJsonObject& revealed = *bob.holdsPart("[公開 #1]");
    EXPECT_EQ(revealed["verified"], QJsonValue(true));
    EXPECT_TRUE(revealed["sealMark"].toString().endsWith(QStringLiteral("✔ 検証済み")));
}

TEST_F(BrowserTable, AWhisperReachesOnlyItsSenderAndAddressee) {
    JsonClient& alice = join("Alice");
    JsonClient& bob = join("Bob");
    JsonClient& carol = join("Carol");
    alice.say("@Bob 内緒");
    ASSERT_TRUE(bob.waitForLine("Alice : @Bob 内緒"));
    EXPECT_EQ(bob.holdsPart("内緒")->value("whisperTo").toString(), "Bob");
    ASSERT_TRUE(alice.waitForLine("Alice : @Bob 内緒"));
    alice.say("sentinel");
    ASSERT_TRUE(carol.waitForLine("Alice : sentinel"));
    EXPECT_EQ(carol.holdsPart("内緒"), nullptr);
    EXPECT_FALSE(holds(gmLines(), "Alice : @Bob 内緒"));
}

TEST_F(BrowserTable, AFloodMeetsTheTablesRateLimitsAsATcpConnectionDoes) {
    JsonClient& alice = join("Alice");
    for (int i = 0; i < 20; ++i)
        alice.say("1D6");
    // The table's notice to the offender, as a line of the log; what it had read before stays.
    ASSERT_TRUE(alice.waitForLinePart("[tablelink]"));
    alice.say("sentinel");
    ASSERT_TRUE(gmHolds("Alice : sentinel"));
    const std::vector<std::string> lines = gmLines();
    const auto rolled = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("DiceBot : Alice (1D6)");
    });
    EXPECT_GE(rolled, 1);
    EXPECT_LT(rolled, 20);
}

TEST(BrowserTableLimits, BrowserSeatsCountWithTcpConnectionsAgainstTheMaximum) {
    TestStation gm;
    ServerLimits limits;
    limits.maxConnections = 2;
    gm.station().setServerLimits(limits);
    gm.station().setOwnUserName("GM");
    WebTable web(gm.station(), gm.serverSocket(), gm.alerts());
    web.setPort(0);
    gm.station().openServer(0);
    ASSERT_TRUE(waitUntil([&] { return web.isListening(); }));
    RawPeer tcp(gm.serverSocket().localPort());
    tcp.send(encodeClosedMessage("AddUser", "Tcp"));
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 2; }));
    JsonClient first(web.localPort());
    ASSERT_TRUE(first.waitOpen());
    first.send({{"t", "join"}, {"name", "First"}});
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 3; }));
    JsonClient second(web.localPort());
    ASSERT_TRUE(second.waitOpen());
    second.send({{"t", "join"}, {"name", "Second"}});
    ASSERT_TRUE(waitUntil([&] { return second.closed(); }));
    EXPECT_FALSE(second.events().empty());
    EXPECT_EQ(second.events().back()["t"], "closed");
    EXPECT_EQ(gm.state().userList().size(), 3);
}

// With TLS the page and its socket are served over TLS with the table's own certificate, and
// the page's origin is its https one.
TEST(BrowserTableTls, ThePageAndItsSocketUseTheTablesCertificate) {
    QTemporaryDir data;
    TestStation gm;
    gm.station().setOwnUserName("GM");
    gm.serverSocket().setTls(serverTlsConfiguration(loadOrMakeTlsIdentity(data.path())));
    const QString pinned = QString::fromStdString(gm.serverSocket().certificateFingerprint());
    WebTable web(gm.station(), gm.serverSocket(), gm.alerts());
    web.setPort(0);
    gm.station().openServer(0);
    ASSERT_TRUE(waitUntil([&] { return web.isListening(); }));
    const quint16 port = web.localPort();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";

    const std::string page = httpAnswer(port, "GET / HTTP/1.1\r\n" + host + "\r\n", pinned);
    EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK")) << page.substr(0, 60);
    EXPECT_NE(page.find("connect-src 'self' wss://127.0.0.1:" + std::to_string(port) + ";"),
              std::string::npos);
    EXPECT_EQ(httpAnswer(port, "GET / HTTP/1.1\r\n" + host + "\r\n"), "")
        << "no plain HTTP on the TLS port";

    JsonClient plainOrigin(port, QStringLiteral("http://127.0.0.1:%1").arg(port), pinned);
    ASSERT_TRUE(waitUntil([&] { return plainOrigin.closed(); }));
    JsonClient alice(port, QStringLiteral("https://127.0.0.1:%1").arg(port), pinned);
    ASSERT_TRUE(alice.waitOpen());
    alice.send({{"t", "join"}, {"name", "Alice"}});
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 2; }));
    alice.say("暗号で");
    EXPECT_TRUE(waitUntil([&] { return holds(gm.state().chatLog(), "Alice : 暗号で"); }));
    EXPECT_TRUE(alice.waitForLine("Alice : 暗号で"));
}

TEST_F(BrowserTable, APlayerLeavesAtOnceOrWhenItsPageStaysAwayAndTheTableEndingClosesThePage) {
    web.endpoint().setKeptFor(std::chrono::milliseconds(200));
    JsonClient& alice = join("Alice");
    JsonClient& bob = join("Bob");
    JsonClient& carol = join("Carol");
    alice.send({{"t", "leave"}});
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 3; }));
    EXPECT_EQ(gm.state().userList().rows(), (std::vector<std::string>{"GM", "Bob", "Carol"}));
    drop(bob);
    EXPECT_EQ(gm.state().userList().size(), 3) << "a seat away stays for its page";
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 2; }));
    EXPECT_EQ(web.endpoint().seatCount(), 1);
    gm.station().leave();
    ASSERT_TRUE(waitUntil([&] { return carol.closed(); }));
    EXPECT_EQ(carol.events().back()["ended"], true) << "the table ended, not the connection";
    EXPECT_TRUE(holds(carol.lines(), "DiceBot : セッションを終了しました"))
        << "the table's end line reaches a browser player as every player";
    EXPECT_TRUE(waitUntil([&] { return !web.isListening(); }));
}

TEST_F(BrowserTable, APlayerJoiningLateReadsTheHistoryAboveItsDivider) {
    gm.station().sendChatLine("前の話");
    ASSERT_TRUE(gmHolds("GM : 前の話"));
    JsonClient& alice = join("Alice");
    gm.station().sendChatLine("今の話");
    ASSERT_TRUE(alice.waitForLine("GM : 今の話"));
    const std::vector<std::string> lines = alice.lines();
    const auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_LT(at("GM : 前の話"), at("ここから参加"));
    EXPECT_LT(at("ここから参加"), at("GM : 今の話"));
    EXPECT_EQ(alice.holdsPart("前の話")->value("origin"), "history");
    EXPECT_FALSE(alice.holdsPart("今の話")->contains("origin"));
}

// The seat stays at the table while its page is away, and the page that comes back with its
// token gets the name and every line it did not hold: those it had seen before a reload again,
// those said meanwhile (a whisper to it too) under the divider.
TEST_F(BrowserTable, APageThatComesBackGetsItsSeatAndEveryLineItMissed) {
    JsonClient& alice = join("Alice");
    gm.station().sendChatLine("最初");
    ASSERT_TRUE(alice.waitForLine("GM : 最初"));
    const QString token = alice.last("seat")["token"].toString();
    const qint64 seen = alice.holdsPart("最初")->value("n").toInteger();
    drop(alice);
    gm.station().sendChatLine("留守中");
    gm.station().sendChatLine("@Alice 内緒");
    JsonClient& back = comeBack(token, seen, "Other");
    ASSERT_TRUE(back.waitForLine("GM : @Alice 内緒"));
    EXPECT_EQ(back.last("users")["me"], "Alice");
    EXPECT_EQ(gm.state().userList().rows(), (std::vector<std::string>{"GM", "Alice"}));
    EXPECT_EQ(back.lines(),
              (std::vector<std::string>{"切断中の発言", "GM : 留守中", "GM : @Alice 内緒"}));
    EXPECT_EQ(back.holdsPart("留守中")->value("origin"), "missed");
    EXPECT_NE(back.last("seat")["token"], token) << "a token is spent by its use";

    // A reload: the page holds nothing, and is sent its lines again before the new ones.
    const QString next = back.last("seat")["token"].toString();
    drop(back);
    gm.station().sendChatLine("再読込の後");
    JsonClient& reloaded = comeBack(next, 0);
    ASSERT_TRUE(reloaded.waitForLine("GM : 再読込の後"));
    EXPECT_EQ(reloaded.holdsPart("最初")->value("again"), true);
    EXPECT_EQ(reloaded.holdsPart("留守中")->value("again"), true);
    EXPECT_EQ(reloaded.holdsPart("再読込の後")->value("origin"), "missed");
    reloaded.say("戻りました");
    EXPECT_TRUE(gmHolds("Alice : 戻りました"));
}

TEST_F(BrowserTable, ASeatsTokenBringsBackOnePageAtATimeAndOnlyFromItsAddress) {
    JsonClient& alice = join("Alice");
    const QString token = alice.last("seat")["token"].toString();
    drop(alice);
    const QByteArray stolen =
        QJsonDocument(QJsonObject{{"t", "join"}, {"name", "Mallory"}, {"seat", token}, {"seen", 0}})
            .toJson(QJsonDocument::Compact);
    PageFromElsewhere elsewhere(port, stolen);
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 3; }));
    EXPECT_TRUE(elsewhere.upgraded());
    EXPECT_EQ(gm.state().userList().rows(), (std::vector<std::string>{"GM", "Alice", "Mallory"}))
        << "from another address the token is worth nothing";

    JsonClient& first = comeBack(token, 0);
    EXPECT_EQ(first.last("users")["me"], "Alice");
    // A second page with the same token (a copied tab) takes the seat; the first is told.
    const QString next = first.last("seat")["token"].toString();
    JsonClient& second = comeBack(next, 0);
    ASSERT_TRUE(waitUntil([&] { return first.closed(); }));
    EXPECT_EQ(first.last("closed")["takenOver"], true);
    EXPECT_EQ(second.last("users")["me"], "Alice");
    // The token that brought the second back is spent: with it a page joins as a newcomer.
    JsonClient& late = comeBack(next, 0);
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 4; }));
    EXPECT_TRUE(late.waitForLine("前の参加を続けられませんでした。新しく参加します"));
    EXPECT_EQ(gm.state().userList().rows(),
              (std::vector<std::string>{"GM", "Alice", "Mallory", "Alice (2)"}));
}

// A table with a password: the page is told what to sign and answers with the HMAC, as the
// page's script computes it; the password never crosses the socket.
class PasswordTable : public BrowserTable {
protected:
    void prepare() override {
        ServerLimits limits;
        limits.proofTimeout = std::chrono::milliseconds(500);
        limits.joinsPerAddress = 0; // every try is a connection of its own from loopback
        gm.station().setServerLimits(limits);
        gm.station().setServerPasswords({kPassword, kGmPassword});
    }
    static QString proof(const std::string& password, const QJsonValue& message) {
        return QString::fromLatin1(
            QMessageAuthenticationCode::hash(message.toString().toUtf8(),
                                             QByteArray::fromStdString(password),
                                             QCryptographicHash::Sha256)
                .toHex());
    }
    // Waits for the next challenge after the `seen` first events; the challenge, or none.
    static QJsonObject nextChallenge(JsonClient& page, std::size_t& seen) {
        QJsonObject found;
        waitUntil([&] {
            for (; seen < page.events().size(); ++seen)
                if (page.events()[seen]["t"] == "challenge") {
                    found = page.events()[seen++];
                    return true;
                }
            return false;
        });
        return found;
    }
    // What the page was told of its passwords, in order.
    static std::vector<QString> troubles(const JsonClient& page) {
        std::vector<QString> told;
        for (const QJsonObject& event : page.events())
            if (event["t"] == "password")
                told.push_back(event["trouble"].toString());
        return told;
    }
    // Every proof a page sent, to look for in the serving station's log.
    void answer(JsonClient& page, const QString& table, const QString& gm = {}) {
        for (const QString& sent : {table, gm})
            if (!sent.isEmpty())
                sentProofs.push_back(sent);
        QJsonObject request{{"t", "answer"}, {"table", table}};
        if (!gm.isEmpty())
            request["gm"] = gm;
        page.send(request);
    }
    void expectNoSecretInTheServersLog() {
        for (const std::string& line : gmLines()) {
            for (const char* secret : {kPassword, kGmPassword, "まちがい"})
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
            for (const QString& sent : sentProofs)
                EXPECT_EQ(line.find(sent.toStdString()), std::string::npos) << line;
        }
    }

    static constexpr const char* kPassword = "ひらけごま";
    static constexpr const char* kGmPassword = "gm-only";
    std::vector<QString> sentProofs;
};

TEST_F(PasswordTable, APageJoinsOnlyWithTheRightProofAfterAWrongOne) {
    gm.station().sendChatLine("卓の話");
    ASSERT_TRUE(gmHolds("GM : 卓の話"));
    JsonClient& alice = open("Alice");
    std::size_t seen = 0;
    const QJsonObject first = nextChallenge(alice, seen);
    ASSERT_TRUE(first["table"].toString().startsWith("tablelink-proof,table,"));
    EXPECT_TRUE(first["gm"].toString().startsWith("tablelink-proof,gm,"));

    // Unanswered, the server closes the seat; the page is told so and keeps its socket.
    ASSERT_TRUE(waitUntil([&] { return troubles(alice) == std::vector<QString>{"expired"}; }));
    EXPECT_FALSE(alice.closed());
    EXPECT_EQ(alice.holdsPart("卓の話"), nullptr) << "nothing of the table before the proof";
    EXPECT_EQ(alice.last("users")["names"].toArray().size(), 0);
    EXPECT_TRUE(alice.last("seat").isEmpty()) << "no seat to come back to yet";
    EXPECT_EQ(gm.state().userList().size(), 1);

    alice.send({{"t", "again"}});
    const QJsonObject second = nextChallenge(alice, seen);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second["table"], first["table"]) << "a fresh nonce for each challenge";
    answer(alice, proof("まちがい", second["table"]));
    ASSERT_TRUE(waitUntil([&] {
        return troubles(alice) == std::vector<QString>{"expired", "wrong", "expired"};
    }));
    const auto wrong = std::find_if(alice.events().begin(), alice.events().end(),
                                    [](const QJsonObject& e) { return e["trouble"] == "wrong"; });
    EXPECT_EQ((*wrong)["text"].toString().toStdString(), PasswordWrongNotice);
    EXPECT_EQ(gm.state().userList().size(), 1);
    EXPECT_EQ(alice.holdsPart("卓の話"), nullptr);

    alice.send({{"t", "again"}});
    const QJsonObject third = nextChallenge(alice, seen);
    ASSERT_FALSE(third.isEmpty());
    answer(alice, proof(kPassword, third["table"]));
    ASSERT_TRUE(alice.waitForLine("GM : 卓の話"));
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 2; }));
    EXPECT_TRUE(alice.last("seat").contains("token"));
    alice.say("入れました");
    EXPECT_TRUE(gmHolds("Alice : 入れました"));
    EXPECT_TRUE(waitUntil([&] {
        for (const std::string& line : gmLines())
            if (line.find("パスワードが違う") != std::string::npos)
                return true;
        return false;
    })) << "the serving station notes the wrong try";
    expectNoSecretInTheServersLog();
    alice.send({{"t", "answer"}, {"table", "<not a proof>"}});
    EXPECT_TRUE(waitUntil([&] { return alice.last("refused")["code"] == "badRequest"; }));
}

// Both proofs in one answer: a wrong game master's password leaves the page a player, and the
// next challenge, for the game master's alone, makes it the game master.
TEST_F(PasswordTable, APageProvesTheGameMastersPasswordAfterAWrongOne) {
    JsonClient& alice = open("Alice");
    std::size_t seen = 0;
    const QJsonObject first = nextChallenge(alice, seen);
    answer(alice, proof(kPassword, first["table"]), proof("まちがい", first["gm"]));
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return alice.last("password")["kind"] == "gm"; }));
    EXPECT_EQ(alice.last("password")["trouble"], "wrong");
    EXPECT_EQ(gm.state().gmIndex(), 0);

    // The server challenges it again for a later try, which the page is told of by itself.
    const QJsonObject second = nextChallenge(alice, seen);
    ASSERT_TRUE(second.contains("gm"));
    ASSERT_FALSE(second.contains("table"));
    answer(alice, {}, proof(kGmPassword, second["gm"]));
    ASSERT_TRUE(waitUntil([&] { return gm.state().gmIndex() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return alice.last("users")["gm"] == 1; }));
    expectNoSecretInTheServersLog();
}

TEST_F(PasswordTable, TooManyWrongTriesAreToldHowLongToWait) {
    JsonClient& alice = open("Alice");
    std::size_t seen = 0;
    for (std::size_t tries = 0; tries < 6; ++tries) {
        if (tries > 0)
            alice.send({{"t", "again"}});
        const QJsonObject challenge = nextChallenge(alice, seen);
        ASSERT_FALSE(challenge.isEmpty()) << tries;
        answer(alice, proof("まちがい", challenge["table"]));
        // Each refusal, then the end of the connection it was told on.
        ASSERT_TRUE(waitUntil([&] { return troubles(alice).size() == 2 * (tries + 1); })) << tries;
    }
    const std::vector<QString> told = troubles(alice);
    EXPECT_EQ(std::count(told.begin(), told.end(), "wrong"), 5);
    EXPECT_EQ(std::count(told.begin(), told.end(), "expired"), 6);
    ASSERT_EQ(told[10], "wait") << "the sixth answer within the minute is not checked";
    const auto wait = std::find_if(alice.events().begin(), alice.events().end(),
                                   [](const QJsonObject& e) { return e["trouble"] == "wait"; });
    EXPECT_GT((*wait)["retryAfter"].toInt(), 0);
    EXPECT_EQ(gm.state().userList().size(), 1);
}

// A player the game master removed is told so, and its page stays away (a kicked tablelink
// station does not reconnect either).
TEST_F(BrowserTable, AKickedPlayersPageIsToldItWasRemoved) {
    JsonClient& alice = join("Alice");
    gm.station().removeParticipant("Alice", Removal::Kick, "");
    ASSERT_TRUE(waitUntil([&] { return alice.closed(); }));
    EXPECT_EQ(alice.last("closed")["removed"], true);
    EXPECT_EQ(alice.last("closed")["ended"], false);
    EXPECT_EQ(gm.state().userList().size(), 1);
    EXPECT_EQ(web.endpoint().seatCount(), 0) << "no seat kept for a page to come back to";
}

// However the serving terminal ends, every page reads the table's end line and is told the table
// ended before its socket closes.
TEST(BrowserTableEnd, EveryPageHearsTheEndHoweverTheServingTerminalEnds) {
    enum class End { Quit, EndOfInput, Sigterm };
    for (const End end : {End::Quit, End::EndOfInput, End::Sigterm}) {
        SCOPED_TRACE(static_cast<int>(end));
        QStringList arguments{"serve", "--port", "0", "--web", "0", "--no-log", "--json"};
        if (end == End::Sigterm)
            arguments << "--no-stdin";
        HeadlessProcess server(arguments);
        const qsizetype web =
            server.waitForEvent([](const QJsonObject& e) { return isEvent(e, "web"); });
        ASSERT_GE(web, 0) << server.standardError().toStdString();
        const quint16 port = static_cast<quint16>(server.events()[web]["port"].toInt());
        JsonClient alice(port);
        ASSERT_TRUE(alice.waitOpen());
        alice.send({{"t", "join"}, {"name", "Alice"}});
        ASSERT_TRUE(waitUntil([&] { return alice.last("seat").contains("token"); }));
        if (end == End::Quit)
            server.write("/quit\n");
        else if (end == End::EndOfInput)
            server.closeInput();
        else
            ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
        ASSERT_TRUE(waitUntil([&] { return alice.closed(); }));
        EXPECT_TRUE(holds(alice.lines(), "DiceBot : セッションを終了しました"));
        EXPECT_EQ(alice.last("closed")["ended"], true);
        ASSERT_TRUE(server.waitForExit());
        EXPECT_EQ(server.exitCode(), 0);
    }
}

} // namespace
} // namespace tablelink::test
