// The headless program end to end: `tablelink serve|join` as child processes, raw TCP peers.
#include "net_test_support.h"

#include "core/base/error_texts.h"
#include "core/wire/closed_message.h"
#include "qtnet/text_encoding.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstring>

namespace tablelink::test {
namespace {

// Text that does not parse gives an empty object, so a typing mistake in an expected event shows
// up as a failed match. Comparing objects ignores the order of keys but not extra ones.
QJsonObject event(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// The order of names counts: a user's position in this list is the index that gm events and /gm
// use, with the server's own user at 0.
QJsonObject usersEvent(const QStringList& names) {
    return QJsonObject{{"event", "users"}, {"users", QJsonArray::fromStringList(names)}};
}

// Matches the whole object, so an error event with a further key would not be equal.
QJsonObject errorEvent(const std::string& text) {
    return QJsonObject{{"event", "error"}, {"text", QString::fromStdString(text)}};
}

QJsonObject noticeEvent(const char* text) {
    return QJsonObject{{"event", "notice"}, {"text", QString::fromUtf8(text)}};
}

// What a script reading `--json` output relies on: every line of standard output is one JSON
// object with an event name, no text opens or closes with a line break, and standard error
// stays empty. Call once the process has exited.
void expectOnlyJsonEvents(HeadlessProcess& process) {
    for (const QString& line : process.lines()) {
        QJsonParseError error;
        // The line was decoded to a QString, so it goes back to UTF-8 for the parser.
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        EXPECT_TRUE(document.isObject()) << line.toStdString();
        EXPECT_TRUE(document.object().value("event").isString()) << line.toStdString();
        // An event without a text yields an empty string and passes the check for line breaks at
        // its ends.
        const QString text = document.object().value("text").toString();
        EXPECT_EQ(text, text.trimmed()) << line.toStdString();
    }
    EXPECT_EQ(process.standardError(), QString());
}

// Starts `serve --json` and waits for its first four events; returns the bound port.
quint16 startServe(HeadlessProcess& serve) {
    // EXPECT is used because ASSERT works just in functions that return void. The return value 0
    // tells the caller that the events never came, and most callers assert on it.
    EXPECT_TRUE(serve.waitForLines(4));
    const auto events = serve.events();
    if (events.size() < 4)
        return 0;
    const quint16 port = static_cast<quint16>(events[0].value("port").toInt());
    // Compares the whole mode event, so this helper suits a server started without --tls, whose
    // event has a fingerprint as well. The next check expects the name GM, so callers must pass
    // --name GM.
    EXPECT_EQ(events[0], (QJsonObject{{"event", "mode"}, {"mode", "server"}, {"port", port}}));
    EXPECT_EQ(events[1], usersEvent({"GM"}));
    EXPECT_EQ(events[2], event(R"({"event":"gm","index":0})"));
    EXPECT_EQ(events[3], event(R"({"event":"rights","gm":true})"));
    return port;
}

TEST(HeadlessServe, RawPeersJoinChatAndArePickedAsGameMaster) {
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json"});
    const quint16 port = startServe(serve);
    ASSERT_NE(port, 0);

    // This peer connects but never sends AddUser. It is in no user list and still receives what
    // goes to the table.
    RawPeer stranger(port);
    RawPeer alice(port);
    alice.send("AddUser,Alice");
    ASSERT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM", "Alice"}); }), -1);
    // The text goes through three changes: the tab becomes a blank, the doubled quotes become
    // single ones, and \x01 becomes a blank between two others, hence three blanks after the
    // quoted q. The byte \xff is passed on to peers as it is and turns into U+FFFD in this
    // station's JSON.
    alice.send("Message,\"Alice : tab\there \"\"q\"\" \x01 \xff end\"");
    const auto chat = serve.waitForEvent([](auto& e) { return isEvent(e, "chat"); });
    ASSERT_NE(chat, -1);
    // Control characters become blanks at the server; bytes that are not UTF-8 pass it.
    EXPECT_EQ(serve.events()[chat].value("line").toString(),
              QString::fromUtf8("Alice : tab here \"q\"   \xEF\xBF\xBD end"));

    // With two users the valid indexes are 0 and 1, so 2 is the first one out of range.
    serve.write("/gm 2\n");
    ASSERT_NE(serve.waitForEvent(
                  [](auto& e) { return e == errorEvent(withFullStop(indexOutOfRangeText(2))); }),
              -1);
    // Both lines go in one write. They run in order, so the complaint about "one" must be the
    // event directly before the change of game master.
    serve.write("/gm one\n/gm 1\n");
    const auto gmEvent =
        serve.waitForEvent([](auto& e) { return e == event(R"({"event":"gm","index":1})"); });
    ASSERT_NE(gmEvent, -1);
    const auto all = serve.events();
    EXPECT_EQ(all[gmEvent - 1], errorEvent(withFullStop(notIntegerText("one"))));
    // The rights event is read by index below, so its presence is asserted first.
    ASSERT_GT(all.size(), static_cast<std::size_t>(gmEvent + 1));
    EXPECT_EQ(all[gmEvent + 1], event(R"({"event":"rights","gm":false})"));
    // Being told of the right comes before the news of who holds it. The peer reads from a socket,
    // so the check is repeated until the bytes are there.
    EXPECT_TRUE(waitUntil([&] {
        return alice.received().ends_with("GMMode, True" + encodeClosedMessage("GMUser", "1"));
    }));
    // The expected bytes are one unbroken run, so any additional message between them, such as a
    // notice sent by mistake, would break the match. The stranger hears "GMMode, False" where
    // Alice hears True.
    EXPECT_TRUE(stranger.waitForReceived(
        encodeClosedMessage("UserList", "GM,Alice") + encodeClosedMessage("GMUser", "0") +
        encodeClosedMessage("Message", "Alice : tab here \"q\"   \xff end") + "GMMode, False" +
        encodeClosedMessage("GMUser", "1")));

    // End of input ends a server that reads standard input, as /quit would.
    serve.closeInput();
    ASSERT_TRUE(serve.waitForExit());
    EXPECT_EQ(serve.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(serve.exitCode(), 0);
    // The search starts after the events already seen. The index returned still counts from the
    // first event, so ended + 1 below is the event that follows.
    const auto ended =
        serve.waitForEvent([](auto& e) { return e == event(R"({"event":"mode","mode":"none"})"); },
                           static_cast<qsizetype>(all.size()));
    ASSERT_NE(ended, -1);
    // This station's notices, never sent: the raw peers received none of them.
    std::vector<QString> notices;
    for (const QJsonObject& e : serve.events()) {
        if (isEvent(e, "notice"))
            notices.push_back(e.value("text").toString());
    }
    EXPECT_EQ(notices,
              (std::vector<QString>{QStringLiteral("サーバーを開始しました (ポート %1)").arg(port),
                                    QStringLiteral("Alice が参加しました"),
                                    QStringLiteral("Alice がゲームマスターになりました"),
                                    QStringLiteral("切断しました")}));
    EXPECT_EQ(serve.events()[ended + 1], noticeEvent("切断しました"));
    EXPECT_TRUE(waitUntil([&] { return alice.closedByServer(); }));
    // The participant's last line is the end of the table, a line of the dice.
    const std::string endLine =
        encodeClosedMessage("Message", "DiceBot : セッションを終了しました");
    // The last line itself contains しました, the ending that the notices share. It has to be cut off
    // before the rest is searched, or the search would find it there.
    ASSERT_TRUE(alice.received().ends_with(endLine));
    EXPECT_EQ(alice.received().substr(0, alice.received().size() - endLine.size()).find("しました"),
              std::string::npos);
}

TEST(HeadlessServe, ReadableOutputPrintsChatLinesAsTheyStandAndOtherEventsWithAStar) {
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM"});
    // The first four lines are the opening ones. Waiting for them gives lines()[0] something to
    // hold.
    ASSERT_TRUE(serve.waitForLines(4));
    EXPECT_TRUE(serve.lines()[0].startsWith("* mode: server (port "));
    // A doubled slash says a line that starts with a slash: //slash is spoken as /slash. The
    // carriage return after Boss must not become part of the name.
    serve.write("hello, world\n//slash\n/name Boss\r\n/quit\n");
    ASSERT_TRUE(serve.waitForExit());
    EXPECT_EQ(serve.exitCode(), 0);
    const QStringList lines = serve.lines();
    // The first line ends like "(port 50123)". Its last blank-separated part is "50123)", and
    // dropping one character leaves the number.
    const QString port = lines[0].section(QLatin1Char(' '), -1).chopped(1);
    // Ten lines from index 1 on, since the first was checked above. Spoken lines have no star,
    // even when they begin with the user's name.
    EXPECT_EQ(lines.mid(1, 10),
              (QStringList{"* users: [\"GM\"]", "* gm: 0", "* rights: true",
                           QStringLiteral("* サーバーを開始しました (ポート %1)").arg(port),
                           "GM : hello, world", "GM : /slash", "* users: [\"Boss\"]",
                           QStringLiteral("* GM → Boss に名前を変更しました"), "* mode: none",
                           QStringLiteral("* 切断しました")}));
}

// A chat line that could end an output line, pose as the next one or reorder it: escaped in
// JSON, visible signs in readable lines. A server of the test's own sends it, as a station that
// guards nothing would.
class HeadlessChatText : public ::testing::TestWithParam<bool> {};

TEST_P(HeadlessChatText, StaysOnItsOwnLine) {
    const bool json = GetParam();
    // The literal is split because a hex escape takes as many hex digits as follow: "\x7fb" would
    // be read as one escape, not as U+007F and the letter b. The others are U+0085, U+2028 and
    // U+202E in UTF-8.
    const std::string typed = "a\x7f"
                              "b\xc2\x85"
                              "c\xe2\x80\xa8"
                              "d\xe2\x80\xae"
                              "e";
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QStringList arguments{"join", "--port", QString::number(server.serverPort())};
    if (json)
        arguments << "--json";
    HeadlessProcess join(arguments);
    // The connection has to be pending before it is taken, as nextPendingConnection returns null
    // otherwise.
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
    QTcpSocket* station = server.nextPendingConnection();
    const std::string message = "Message,\"X : " + typed + "\"";
    station->write(message.data(), static_cast<qint64>(message.size()));
    ASSERT_TRUE(station->waitForBytesWritten(10000));
    const QString expected =
        json ? QString::fromUtf8(R"({"event":"chat","line":"X : a\u007fb\u0085c\u2028d)") +
                   QChar(0x202E) + "e\"}"
             : QString::fromUtf8("X : a\u2421b\ufffdc\ufffdd\ufffde");
    EXPECT_TRUE(waitUntil([&] { return join.lines().contains(expected); }))
        << join.lines().join('\n').toStdString();
}

// Runs once with false for readable lines and once with true for --json.
INSTANTIATE_TEST_SUITE_P(Modes, HeadlessChatText, ::testing::Bool());

// Nothing a participant sends can end a readable line, reorder it or start another.
TEST(HeadlessServe, ReadableOutputShowsControlsAsVisibleSigns) {
    // Without --json the port has to be taken from the first readable line, so one line is enough
    // to wait for.
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM"});
    ASSERT_TRUE(serve.waitForLines(1));
    const quint16 port = serve.lines()[0].section(QLatin1Char(' '), -1).chopped(1).toUShort();
    RawPeer mallory(port);
    mallory.send("AddUser,\"Mal\u202Elory\"\n");
    mallory.send("Message,\"Mal\u202Elory : a\u2028b\u0085c\u202Ed\u2066e\"\n");
    // The name's bidi control became a blank at the server, the text's shows as a sign.
    const QString expected = QString::fromUtf8("Mal lory : a b c\uFFFDd\uFFFDe");
    EXPECT_TRUE(waitUntil([&] { return serve.lines().contains(expected); }))
        << serve.lines().join(QLatin1Char('\n')).toStdString();
}

TEST(HeadlessServe, ListeningOnAPortInUseIsAnErrorEventAndStatusOne) {
    QTcpServer occupant;
    // The occupant gets a free port from the system and holds it on all IPv4 addresses until the
    // test ends.
    ASSERT_TRUE(occupant.listen(QHostAddress::AnyIPv4));
    HeadlessProcess serve({"serve", "--port", QString::number(occupant.serverPort()), "--json"});
    ASSERT_TRUE(serve.waitForExit());
    EXPECT_EQ(serve.exitCode(), 1);
    const auto events = serve.events();
    // The error stands alone: a server that could not bind prints no mode event.
    ASSERT_EQ(events.size(), 1u);
    // The expected text is built from the platform's own strerror, so the test does not depend on
    // its wording.
    EXPECT_EQ(events[0], errorEvent(withFullStop(
                             socketErrorText(std::strerror(EADDRINUSE), EADDRINUSE, "bind"))));
    expectOnlyJsonEvents(serve);
}

TEST(HeadlessJoin, JoinsAServeChatsRenamesAndQuits) {
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json"});
    const quint16 port = startServe(serve);
    ASSERT_NE(port, 0);
    HeadlessProcess join(
        {"join", "127.0.0.1", "--port", QString::number(port), "--name", "Alice", "--json"});
    // The gm event comes after the three checked below, so once it is there they can be read by
    // index.
    ASSERT_NE(join.waitForEvent([](auto& e) { return e == event(R"({"event":"gm","index":0})"); }),
              -1);
    const auto joined = join.events();
    EXPECT_EQ(joined[0], event(R"({"event":"mode","mode":"client"})"));
    EXPECT_EQ(joined[1], noticeEvent("サーバーに接続しました"));
    EXPECT_EQ(joined[2], usersEvent({"GM", "Alice"}));

    // Lines piped in at once: each is run once the connection is up.
    join.write("hello\n/name Alicia\nrenamed\n");
    // Compares whole objects, so a chat event with a further key, such as history, does not match.
    // The lambda keeps the pointer, which is fine for string literals.
    const auto chatIs = [](const char* line) {
        return [line](const QJsonObject& e) {
            return e == QJsonObject{{"event", "chat"}, {"line", line}};
        };
    };
    // A chat line typed at the client comes back as its own event, under the name it had when the
    // line ran: "hello" is still Alice's, "renamed" already Alicia's.
    EXPECT_NE(join.waitForEvent(chatIs("Alice : hello")), -1);
    EXPECT_NE(join.waitForEvent(chatIs("Alicia : renamed")), -1);
    EXPECT_NE(serve.waitForEvent(chatIs("Alicia : renamed")), -1);
    EXPECT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM", "Alicia"}); }), -1);

    serve.write("from the server\n");
    EXPECT_NE(join.waitForEvent(chatIs("GM : from the server")), -1);

    join.write("/quit\n");
    ASSERT_TRUE(join.waitForExit());
    EXPECT_EQ(join.exitCode(), 0);
    EXPECT_NE(
        join.waitForEvent([](auto& e) { return e == event(R"({"event":"mode","mode":"none"})"); }),
        -1);
    // The list with GM alone was also the second event of the server, at index 1. Starting at 5
    // skips the opening events, so that a match means the client has left.
    EXPECT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM"}); }, 5), -1);
}

// `serve --listen ::1` is joined at ::1, the address as `join` takes it.
TEST(HeadlessJoin, JoinsAServeListeningOnIpv6Loopback) {
    // Some machines have no IPv6 at all, and the test would then fail for a reason of their own.
    if (!hasIpv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback";
    HeadlessProcess serve({"serve", "--listen", "::1", "--port", "0", "--name", "GM", "--json"});
    const quint16 port = startServe(serve);
    ASSERT_NE(port, 0);
    HeadlessProcess join(
        {"join", "::1", "--port", QString::number(port), "--name", "Alice", "--json"});
    // Both ends must show the same list, which proves the client reached this server and that the
    // server accepted its name.
    EXPECT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM", "Alice"}); }), -1);
    EXPECT_NE(join.waitForEvent([](auto& e) { return e == usersEvent({"GM", "Alice"}); }), -1);
    join.write("/quit\n");
    ASSERT_TRUE(join.waitForExit());
    EXPECT_EQ(join.exitCode(), 0);
}

// A Shift-JIS station at a UTF-8 table: each side reads the other's Japanese as bytes with no
// reading in its own code page, and says so once, with the fix.
TEST(HeadlessJoin, ACodePageMismatchIsNamedOnceAtEachSide) {
    // The converter depends on the system's text support, so its absence skips the test instead of
    // failing it.
    if (!isTextEncodingAvailable(WireCharset::ShiftJis))
        GTEST_SKIP() << "no Shift-JIS converter";
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json", "--no-log"});
    const quint16 port = startServe(serve);
    ASSERT_NE(port, 0);
    HeadlessProcess join({"join", "--port", QString::number(port), "--name", "Hanako", "--json",
                          "--no-log", "--encoding", "shift-jis"});
    ASSERT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM", "Hanako"}); }), -1);
    // "こんにちは" both ways: its UTF-8 reads as Shift-JIS without a byte left over
    // ("縺薙ｓ縺ｫ縺｡縺ｯ"), and is still named.
    const std::string hello = "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF";
    // The greeting is sent twice from each side to show that the second one raises no further
    // notice. "done" is plain ASCII and reads the same in both code pages, so it can be matched
    // exactly.
    join.write(hello + "\n" + hello + "\ndone\n");
    serve.write(hello + "\n" + hello + "\ndone\n");
    // Everything that could name it has been read once both "done" lines are there.
    const auto chatIs = [](const char* line) {
        return [line](const QJsonObject& e) {
            return e == QJsonObject{{"event", "chat"}, {"line", line}};
        };
    };
    ASSERT_NE(serve.waitForEvent(chatIs("Hanako : done")), -1);
    ASSERT_NE(join.waitForEvent(chatIs("GM : done")), -1);
    ASSERT_NE(join.waitForEvent(chatIs("Hanako : done")), -1);
    // Counts exact matches, so 0 and 2 both fail: the notice must be there and must not repeat.
    const auto count = [](HeadlessProcess& process, const char* text) {
        const auto events = process.events();
        return std::count(events.begin(), events.end(), noticeEvent(text));
    };
    EXPECT_EQ(count(serve, "Hanako の文字は utf-8 として読めません。Hanako は shift-jis で"
                           "接続しているようです: Hanako の接続ダイアログの Code page "
                           "(--encoding) を utf-8 にして接続し直してもらってください"),
              1);
    EXPECT_EQ(count(join, "サーバーの文字は shift-jis として読めません。このテーブルは utf-8 "
                          "のようです: 接続ダイアログの Code page (--encoding) を utf-8 "
                          "にして接続し直してください"),
              1);
    join.write("/quit\n");
    ASSERT_TRUE(join.waitForExit());
}

// A server that goes away without ending the table (killed) loses the table; one that ends it:
// ATableThatEndsStopsTheReconnectingClient.
TEST(HeadlessJoin, EndsWithStatusThreeWhenTheServerIsLost) {
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json"});
    const quint16 port = startServe(serve);
    HeadlessProcess join({"join", "--port", QString::number(port), "--json"});
    ASSERT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM", "User 1"}); }), -1);
    // A client that is not the game master gets an error for /gm. It puts an error event into the
    // output that the check at the end of the test looks through.
    join.write("/gm 1\n");
    ASSERT_NE(join.waitForEvent([](auto& e) { return isEvent(e, "error"); }), -1);
    // SIGKILL cannot be caught, so the server has no chance to say that the table ends. The client
    // sees just a closed connection.
    ASSERT_EQ(::kill(static_cast<pid_t>(serve.processId()), SIGKILL), 0);
    ASSERT_TRUE(join.waitForExit());
    // Status 3 tells a script that the table was lost, apart from 1 for a station that never
    // opened and 0 for an orderly end.
    EXPECT_EQ(join.exitCode(), 3);
    EXPECT_NE(
        join.waitForEvent([](auto& e) { return e == event(R"({"event":"mode","mode":"none"})"); }),
        -1);
    expectOnlyJsonEvents(join);
}

// With --reconnect a lost server (killed: it ends the table without a word) is tried again until
// it is back, and the name joins again.
TEST(HeadlessJoin, ReconnectBringsTheClientBackWhenTheServerReturns) {
    auto serve = std::make_unique<HeadlessProcess>(
        QStringList{"serve", "--port", "0", "--name", "GM", "--json", "--no-log"});
    const quint16 port = startServe(*serve);
    ASSERT_NE(port, 0);
    HeadlessProcess join({"join", "--port", QString::number(port), "--name", "Alice", "--json",
                          "--no-log", "--reconnect"});
    ASSERT_NE(serve->waitForEvent([](auto& e) { return e == usersEvent({"GM", "Alice"}); }), -1);
    ASSERT_EQ(::kill(static_cast<pid_t>(serve->processId()), SIGKILL), 0);
    // The old process has to be gone before a new server can bind the same port.
    ASSERT_TRUE(serve->waitForExit());
    // Shows that the client noticed the loss before the new server starts. Without this wait a
    // pass could not tell a return from a connection that never broke.
    ASSERT_NE(
        join.waitForEvent([](auto& e) { return e == event(R"({"event":"mode","mode":"none"})"); }),
        -1);
    EXPECT_TRUE(join.isRunning()) << "still trying";

    // Uses the old port number, not 0, because that is the address the client keeps trying.
    HeadlessProcess again(
        {"serve", "--port", QString::number(port), "--name", "GM", "--json", "--no-log"});
    // Nothing was typed at the client since the loss, so Alice in this list means that it sent its
    // name again by itself.
    EXPECT_NE(again.waitForEvent([](auto& e) { return e == usersEvent({"GM", "Alice"}); }), -1);
    join.write("/quit\n");
    ASSERT_TRUE(join.waitForExit());
    EXPECT_EQ(join.exitCode(), 0);
}

// A late joiner's history comes as chat events marked "history", above the divider.
TEST(HeadlessJoin, ALateJoinerReadsTheHistoryAsMarkedChatEvents) {
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json", "--no-log"});
    const quint16 port = startServe(serve);
    ASSERT_NE(port, 0);
    // Said and confirmed before the client starts, so the line can reach it as history alone.
    serve.write("said before\n");
    ASSERT_NE(serve.waitForEvent([](auto& e) { return isEvent(e, "chat"); }), -1);
    HeadlessProcess join(
        {"join", "--port", QString::number(port), "--name", "Alice", "--json", "--no-log"});
    // The wait is for the divider, which comes after the history. Once it is there, the first chat
    // event can be looked up and the two positions compared.
    const auto divider =
        join.waitForEvent([](auto& e) { return e == noticeEvent("ここから参加"); });
    ASSERT_NE(divider, -1);
    const auto history = join.waitForEvent([](auto& e) { return isEvent(e, "chat"); });
    ASSERT_NE(history, -1);
    EXPECT_LT(history, divider);
    EXPECT_EQ(join.events()[static_cast<std::size_t>(history)],
              (QJsonObject{{"event", "chat"}, {"line", "GM : said before"}, {"history", true}}));
    join.write("/quit\n");
    ASSERT_TRUE(join.waitForExit());
}

// A table that ended said so: the client stops in order, with --reconnect too.
TEST(HeadlessJoin, ATableThatEndsStopsTheReconnectingClient) {
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json", "--no-log"});
    const quint16 port = startServe(serve);
    ASSERT_NE(port, 0);
    HeadlessProcess join({"join", "--port", QString::number(port), "--name", "Alice", "--json",
                          "--no-log", "--reconnect"});
    ASSERT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM", "Alice"}); }), -1);
    // Unlike a kill, /quit lets the server tell its clients that the table is over.
    serve.write("/quit\n");
    ASSERT_TRUE(serve.waitForExit());
    EXPECT_NE(join.waitForEvent([](auto& e) { return e == noticeEvent("サーバーが終了しました"); }),
              -1);
    // A try would have been told in the same turn as the end; the client exits as after /quit.
    ASSERT_TRUE(join.waitForExit());
    EXPECT_EQ(join.exitCode(), 0);
    // No event may mention 再接続, reconnecting. The process has exited by now, so the list of events
    // is complete.
    for (const QJsonObject& e : join.events())
        EXPECT_FALSE(e.value("text").toString().contains(QStringLiteral("再接続")))
            << e["text"].toString().toStdString();
}

// A line that Shift-JIS cannot carry is refused with a notice; what it can carry goes out.
TEST(HeadlessServe, ShiftJisRefusesALineItCannotCarry) {
    if (!isTextEncodingAvailable(WireCharset::ShiftJis))
        GTEST_SKIP() << "no Shift-JIS converter";
    HeadlessProcess serve(
        {"serve", "--port", "0", "--name", "GM", "--json", "--no-log", "--encoding", "shift-jis"});
    ASSERT_NE(startServe(serve), 0);
    // The first line ends in U+1F600, which Shift-JIS has no bytes for, the second is あ, which it
    // has. Both go in one write, so the refusal must not hold up the line after it.
    serve.write("smile \xF0\x9F\x98\x80\n\xE3\x81\x82\n");
    EXPECT_NE(serve.waitForEvent([](auto& e) {
        return e == noticeEvent("shift-jis で送れない文字があります。送信しませんでした");
    }),
              -1);
    EXPECT_NE(serve.waitForEvent([](const QJsonObject& e) {
        return e ==
               QJsonObject{{"event", "chat"}, {"line", QString::fromUtf8("GM : \xE3\x81\x82")}};
    }),
              -1);
    serve.write("/quit\n");
    ASSERT_TRUE(serve.waitForExit());
}

// Names alone, without the folder. A folder that does not exist yet gives an empty list, so this
// can be polled.
QStringList logFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files);
}

// A file that cannot be opened gives an empty list, so callers can repeat the call until the text
// is there. Empty parts are dropped, which keeps the final line break from counting as a line.
QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Every line is in the file when it is appended: read while the server runs and after SIGKILL.
TEST(HeadlessLog, TheDefaultLogFileHoldsEveryLineAfterTheProcessIsKilled) {
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json"});
    const quint16 port = startServe(serve);
    ASSERT_NE(port, 0);
    const QString folder = serve.dataHome() + QStringLiteral("/tablelink/logs");
    // The first entry is used just below, so the wait must see exactly one file before that.
    ASSERT_TRUE(waitUntil([&] { return logFiles(folder).size() == 1; }));
    const QString path = folder + QLatin1Char('/') + logFiles(folder)[0];
    // The port in the name is the one actually bound, not the 0 from the command line.
    EXPECT_TRUE(logFiles(folder)[0].endsWith(QStringLiteral("_server-%1.txt").arg(port)));

    RawPeer alice(port);
    alice.send("AddUser,Alice");
    ASSERT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM", "Alice"}); }), -1);
    // Each line is looked for in the file before the next is sent, so a log that held lines back
    // until a later one came would time out here.
    for (int i = 0; i < 3; ++i) {
        alice.send("Message,\"Alice : line " + std::to_string(i) + "\"");
        // The bracket closes the time stamp in front of the text.
        const QString expected = QStringLiteral("] Alice : line %1").arg(i);
        ASSERT_TRUE(waitUntil([&] { return fileLines(path).join('\n').contains(expected); }))
            << fileLines(path).join('\n').toStdString();
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(serve.processId()), SIGKILL), 0);
    ASSERT_TRUE(serve.waitForExit());
    // Qt reports a process ended by a signal it did not handle as a crash. Anything else would
    // mean that the server had time to tidy up.
    EXPECT_EQ(serve.exitStatus(), QProcess::CrashExit);

    const QStringList lines = fileLines(path);
    // Six lines: the header, the start of the server, Alice's arrival and her three lines. A
    // killed process writes no footer.
    ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
    EXPECT_TRUE(
        lines[0].contains(QStringLiteral("---- tablelink ログ開始: サーバー ポート %1").arg(port)));
    EXPECT_TRUE(
        lines[1].endsWith(QStringLiteral("] サーバーを開始しました (ポート %1)").arg(port)));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("] Alice が参加しました")));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("] Alice : line 2")));
    EXPECT_TRUE(lines[5].startsWith(QLatin1Char('[')));
}

TEST(HeadlessLog, NoLogWritesNoFile) {
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--no-log", "--json"});
    ASSERT_NE(startServe(serve), 0);
    // The folder is checked after the exit, so a file created on closing would be noticed as well.
    serve.closeInput();
    ASSERT_TRUE(serve.waitForExit());
    EXPECT_FALSE(QDir(serve.dataHome() + QStringLiteral("/tablelink")).exists());
}

// A folder under a regular file cannot be made, whoever runs the test: one notice, and the table
// goes on.
TEST(HeadlessLog, AFolderThatCannotBeMadeIsOneNoticeAndTheServerGoesOn) {
    QTemporaryDir dir;
    // An ordinary file takes the place where a parent folder would be needed, which fails for root
    // too, unlike a folder without write permission.
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = blocker.fileName() + QStringLiteral("/logs");
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--log-dir", folder, "--json"});
    const quint16 port = startServe(serve);
    RawPeer alice(port);
    alice.send("AddUser,Alice");
    ASSERT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM", "Alice"}); }), -1);
    // The chat line shows that the table still works after the failure, and gives a second
    // occasion to write to the log. The notice must still have come just once.
    alice.send("Message,\"Alice : still here\"");
    ASSERT_NE(serve.waitForEvent([](auto& e) { return isEvent(e, "chat"); }), -1);
    int failures = 0;
    for (const QJsonObject& e : serve.events()) {
        if (isEvent(e, "notice") &&
            e.value("text").toString().startsWith(
                QStringLiteral("ログのフォルダーを作成できません: ") + folder))
            ++failures;
    }
    EXPECT_EQ(failures, 1);
    serve.closeInput();
    ASSERT_TRUE(serve.waitForExit());
    EXPECT_EQ(serve.exitCode(), 0);
}

// A refused connection and an address that does not convert fail the same way.
class HeadlessJoinFailure : public ::testing::TestWithParam<const char*> {};

TEST_P(HeadlessJoinFailure, FailedAttemptIsTheDialogsTextAndStatusOne) {
    HeadlessProcess join({"join", GetParam(), "--port", QString::number(freePort()), "--json"});
    // Closing the input at once must not turn the result into an orderly end: the failed
    // connection still decides the status.
    join.closeInput();
    ASSERT_TRUE(join.waitForExit());
    EXPECT_EQ(join.exitCode(), 1);
    const auto events = join.events();
    // Two events, the notice and the error. No mode event is printed, as the client was never
    // connected.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], noticeEvent("接続できませんでした"));
    // The dialog's text without the line break that opens it.
    EXPECT_EQ(events[1], errorEvent(std::string(kConnectFailedText.substr(1))));
    expectOnlyJsonEvents(join);
}

INSTANTIATE_TEST_SUITE_P(Addresses, HeadlessJoinFailure,
                         ::testing::Values("127.0.0.1", "10.0.0.300"));

// A station that cannot open says why on standard error, in the locale's language: the error's
// text, then its likely cause and what to try.
struct OpeningAdviceCase {
    // Becomes part of the test's name, so it may hold just letters, digits and underscores and
    // must differ from case to case.
    const char* name;
    bool serve; // on a port in use; else join a port nobody listens on
    // Empty where serve is true, since the address is not put on that command line.
    const char* address;
    // Set as both LANG and LC_ALL. LC_ALL outranks LANG, so the language of the machine running
    // the test does not show through.
    const char* language;
    const char* advice; // %1 the port
};

class OpeningAdviceOnStandardError : public ::testing::TestWithParam<OpeningAdviceCase> {};

TEST_P(OpeningAdviceOnStandardError, NamesTheCauseAndTheNextStep) {
    const OpeningAdviceCase& c = GetParam();
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::AnyIPv4));
    // For join the occupant's port is left alone, as something listens there, and a free one is
    // taken instead.
    const quint16 port = c.serve ? occupant.serverPort() : freePort();
    QProcessEnvironment language;
    language.insert(QStringLiteral("LANG"), QString::fromLatin1(c.language));
    language.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.language));
    language.remove(QStringLiteral("LANGUAGE"));
    QStringList arguments{c.serve ? "serve" : "join", "--port", QString::number(port)};
    if (!c.serve)
        arguments.insert(1, QString::fromLatin1(c.address));
    HeadlessProcess station(arguments, language);
    station.closeInput();
    ASSERT_TRUE(station.waitForExit());
    EXPECT_EQ(station.exitCode(), 1);
    // Standard error must hold two lines and no more: the error's text and the advice.
    const QStringList lines = station.standardError().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    // This first line is expected in Japanese under both locales. What changes with the language
    // is the advice in the second.
    EXPECT_TRUE(lines[0].startsWith(c.serve ? QStringLiteral("tablelink: Windows ソケットエラー：")
                                            : QStringLiteral("tablelink: 接続できませんでした。")))
        << lines[0].toStdString();
    // Compares the start alone, so what to try next may be reworded freely. The text of NoSuchHost
    // has no %1, and arg then returns it unchanged.
    EXPECT_TRUE(
        lines[1].startsWith(QStringLiteral("tablelink: ") + QString::fromUtf8(c.advice).arg(port)))
        << lines[1].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Causes, OpeningAdviceOnStandardError,
    ::testing::Values(
        OpeningAdviceCase{"PortInUse", true, "", "C", "Port %1 is in use by another program"},
        OpeningAdviceCase{"PortInUseJapanese", true, "", "ja_JP.UTF-8",
                          "ポート %1 は別のプログラムが使っています"},
        OpeningAdviceCase{"Refused", false, "127.0.0.1", "C",
                          "127.0.0.1 answered, but nothing listens on port %1"},
        OpeningAdviceCase{"RefusedJapanese", false, "127.0.0.1", "ja_JP.UTF-8",
                          "127.0.0.1 は応答しましたが、ポート %1 で待ち受けているものがありません"},
        OpeningAdviceCase{"NoSuchHost", false, "10.0.0.300", "C",
                          "The host name 10.0.0.300 has no address"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeadlessJoin, EmptyAddressIsAnErrorEventAndStatusOne) {
    // An empty argument is not the same as none: without an address join takes its default, while
    // an empty one is refused.
    HeadlessProcess join({"join", "", "--json"});
    ASSERT_TRUE(join.waitForExit());
    EXPECT_EQ(join.exitCode(), 1);
    const auto events = join.events();
    // One event here, against two for a connection that was tried and failed: the address is
    // turned down before an attempt.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], errorEvent(withFullStop(std::string(kNoAddressText))));
    expectOnlyJsonEvents(join);
}

// Every failure a running station can meet in --json mode, the log folder's included.
TEST(HeadlessServe, LinesThatCannotRunAreErrorEventsAndTheNextLineStillRuns) {
    HeadlessProcess serve(
        {"serve", "--port", "0", "--name", "GM", "--json", "--log-dir", "/proc/tablelink/logs"});
    ASSERT_NE(startServe(serve), 0);
    // Six of these lines fail: an unknown command, /gm without a number, index 5 at a table of one
    // user, /open, 70000 bytes against a limit of 65536, and /quit with an argument. The last one
    // must not end the server, or "after" would never be spoken.
    serve.write("/unknown\n/gm\n/gm 5\n/open\n" + std::string(70'000, 'x') +
                "\n/quit now\nafter\n");
    // Commands run in order, so the chat line from "after" means that the errors of the lines
    // before it have been printed.
    ASSERT_NE(serve.waitForEvent([](auto& e) {
        return e == QJsonObject{{"event", "chat"}, {"line", "GM : after"}};
    }),
              -1);
    std::vector<QString> errors;
    bool logNotice = false;
    for (const QJsonObject& e : serve.events()) {
        if (isEvent(e, "error"))
            errors.push_back(e.value("text").toString());
        if (isEvent(e, "notice") && e.value("text").toString().startsWith(
                                        QString::fromUtf8("ログのフォルダーを作成できません")))
            logNotice = true;
    }
    EXPECT_TRUE(logNotice);
    // The errors are indexed by the order typed: 4 is the line that was too long, 5 is "/quit
    // now".
    ASSERT_EQ(errors.size(), 6u);
    EXPECT_TRUE(errors[0].startsWith("unknown command /unknown"));
    EXPECT_EQ(errors[4], "行が長すぎます (最大 65536 バイト)");
    EXPECT_TRUE(errors[5].startsWith("unknown command /quit"));
    serve.closeInput();
    ASSERT_TRUE(serve.waitForExit());
    EXPECT_EQ(serve.exitCode(), 0);
    expectOnlyJsonEvents(serve);
}

// Both mode events name the server's certificate; the client's tells that it is new to it.
TEST(HeadlessTls, ModeEventsCarryTheFingerprint) {
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json", "--tls"});
    // The shared start helper is not used, because it compares the mode event as a whole and would
    // not expect a fingerprint.
    const qsizetype served = serve.waitForEvent([](auto& e) { return isEvent(e, "mode"); });
    ASSERT_NE(served, -1);
    const QJsonObject mode = serve.events()[static_cast<std::size_t>(served)];
    const QString fingerprint = mode.value("fingerprint").toString();
    // 32 bytes of two characters each with a separator between neighbours: 64 + 31 = 95.
    EXPECT_EQ(fingerprint.size(), 32 * 3 - 1);
    HeadlessProcess join({"join", "--port", QString::number(mode.value("port").toInt()), "--name",
                          "Alice", "--json", "--tls"});
    const qsizetype joined = join.waitForEvent([](auto& e) { return isEvent(e, "mode"); });
    ASSERT_NE(joined, -1);
    // The whole event is compared, so the client must report the same fingerprint as the server
    // and firstSeen as true.
    EXPECT_EQ(join.events()[static_cast<std::size_t>(joined)],
              (QJsonObject{{"event", "mode"},
                           {"mode", "client"},
                           {"fingerprint", fingerprint},
                           {"firstSeen", true}}));
    ASSERT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM", "Alice"}); }), -1);
    // The key is written to the data folder.
    EXPECT_TRUE(QFile::exists(serve.dataHome() + "/tablelink/tls-key.pem"));
}

// The way a service manager or a terminal ends a station: in order, as /quit does.
class HeadlessSignal : public ::testing::TestWithParam<int> {};

TEST_P(HeadlessSignal, ServeWithoutStdinReadsNothingAndEndsInOrder) {
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json", "--no-stdin"});
    // Written before the server is known to be up, so the text is waiting in the pipe from early
    // on. It must not show up in any line of output.
    serve.write("typed\n");
    const quint16 port = startServe(serve);
    ASSERT_NE(port, 0);
    RawPeer alice(port);
    alice.send("AddUser,Alice");
    ASSERT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM", "Alice"}); }), -1);

    ASSERT_EQ(::kill(static_cast<pid_t>(serve.processId()), GetParam()), 0);
    // With --no-stdin a closed input does not matter, so the exit is due to the signal.
    ASSERT_TRUE(serve.waitForExit());
    EXPECT_EQ(serve.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(serve.exitCode(), 0);
    EXPECT_NE(
        serve.waitForEvent([](auto& e) { return e == event(R"({"event":"mode","mode":"none"})"); }),
        -1);
    // The peer's connection must be closed as well, which shows that the table was ended and not
    // just the process.
    EXPECT_TRUE(waitUntil([&] { return alice.closedByServer(); }));
    for (const QString& line : serve.lines())
        EXPECT_FALSE(line.contains("typed")) << line.toStdString();
    expectOnlyJsonEvents(serve);
    // The log closed in order: its footer after the table's end.
    const QString folder = serve.dataHome() + QStringLiteral("/tablelink/logs");
    ASSERT_EQ(logFiles(folder).size(), 1);
    const QStringList written = fileLines(folder + QLatin1Char('/') + logFiles(folder)[0]);
    ASSERT_FALSE(written.isEmpty());
    // The footer is what a killed server's log lacks. As the last line it proves that nothing was
    // logged after the closing.
    EXPECT_TRUE(written.back().endsWith(QString::fromUtf8("] ---- ログ終了 ----")))
        << written.join('\n').toStdString();
}

// A service's standard output is its journal: no chat and no secret goes there, and its own
// row, which nobody reads, keeps no secret result; the table itself hears everything as before.
TEST(HeadlessService, StandardOutputCarriesNoChatText) {
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json", "--no-stdin"});
    const quint16 port = startServe(serve);
    ASSERT_NE(port, 0);
    RawPeer alice(port);
    alice.send("AddUser,Alice");
    ASSERT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM", "Alice"}); }), -1);
    alice.send("Message,\"Alice : the key is under the mat\"");
    // The leading S makes the roll secret: the table is told that one was made, not what it gave.
    alice.send("Message,\"Alice : S1D6 hidden\"");
    // Alice's own connection must receive the word シークレット. This proves that the roll ran, so its
    // absence from the output below means something.
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::any_of(chatLinesIn(alice.received()), [](const std::string& line) {
            return line.find("シークレット") != std::string::npos;
        });
    }));
    // The rename's notice is printed after everything Alice sent before it.
    alice.send("ReNameUser,Bob");
    ASSERT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM", "Bob"}); }), -1);
    ASSERT_NE(serve.waitForEvent([](auto& e) {
        return isEvent(e, "notice") && e.value("text").toString().contains("Bob");
    }),
              -1);
    for (const QJsonObject& e : serve.events()) {
        EXPECT_FALSE(isEvent(e, "chat")) << QJsonDocument(e).toJson().toStdString();
    }
    // Searches the raw lines too, in case the text slipped into an event of another kind.
    for (const QString& line : serve.lines()) {
        EXPECT_FALSE(line.contains("mat") || line.contains("hidden") ||
                     line.contains(QStringLiteral("シークレット")))
            << line.toStdString();
    }
    // The counterpart to the silence above: the public line did go out to the table.
    EXPECT_TRUE(holds(chatLinesIn(alice.received()), "Alice : the key is under the mat"));
}

TEST_P(HeadlessSignal, JoinLeavesInOrderWithStatusZero) {
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json"});
    const quint16 port = startServe(serve);
    HeadlessProcess join({"join", "--port", QString::number(port), "--name", "Alice", "--json"});
    ASSERT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM", "Alice"}); }), -1);
    // Waiting for the client's own gm event as well makes sure that it has finished opening, so
    // that the signal meets a running client.
    ASSERT_NE(join.waitForEvent([](auto& e) { return isEvent(e, "gm"); }), -1);
    ASSERT_EQ(::kill(static_cast<pid_t>(join.processId()), GetParam()), 0);
    ASSERT_TRUE(join.waitForExit());
    EXPECT_EQ(join.exitCode(), 0);
    // Index 5 again skips the opening list with GM alone, so this is the list after Alice left.
    EXPECT_NE(serve.waitForEvent([](auto& e) { return e == usersEvent({"GM"}); }, 5), -1);
    expectOnlyJsonEvents(join);
}

// SIGTERM is what service managers send by default, SIGINT is Ctrl+C at a terminal.
INSTANTIATE_TEST_SUITE_P(Signals, HeadlessSignal, ::testing::Values(SIGTERM, SIGINT));

} // namespace
} // namespace tablelink::test
