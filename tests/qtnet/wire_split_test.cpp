// Messages over a real socket: written in random cuts with random pauses they are read as the
// same list, at the server and at a client; and the stated maximum, from a raw client and from
// the headless input.
#include "net_test_support.h"

#include "core/server/chat_text_guard.h"
#include "core/wire/closed_message.h"
#include "core/wire/message_framer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <random>

namespace tablelink::test {
namespace {

using Rows = std::vector<std::string>;

// Texts with everything the comma text treats apart: quotes, commas, blanks, line breaks, and
// multibyte characters; now and then a long one.
std::string randomText(std::mt19937& random) {
    // Multibyte characters are added whole, so the text is valid UTF-8; only the cuts made later
    // can split one.
    static const std::vector<std::string> pieces = {"a",    "b",  "\"", "\"\"", ",",     " ", "\n",
                                                    "\r\n", "あ", "€",  "x,y",  "\"q\"", ":"};
    // One text in twenty has 5,000 to 19,999 pieces, the others 0 to 39. The 13 pieces hold 23
    // bytes together, so the longest texts come to about 35,000 bytes before encoding. A count of
    // 0 gives an empty text, which is a case worth having.
    const bool longOne = random() % 20 == 0;
    const std::size_t count = longOne ? 5'000 + random() % 15'000 : random() % 40;
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += pieces[random() % pieces.size()];
    return text;
}

// Cuts of 1 byte to 64 KiB, mostly short; a pause shorter than the idle gap now and then inside
// a message, and one longer than it now and then between messages.
template <typename Write>
void writeInRandomCuts(std::mt19937& random, const Rows& messages, Write&& write) {
    for (const std::string& message : messages) {
        std::size_t at = 0;
        while (at < message.size()) {
            // Three cuts in four are 1 to 16 bytes, which often separates a "\r\n", a doubled
            // quote or the bytes of one character. The next line caps the cut at what is left:
            // with 20 bytes to go, a cut of 5,000 writes 20. One write therefore never spans two
            // messages.
            const std::size_t cut = random() % 4 == 0 ? 1 + random() % 65'536 : 1 + random() % 16;
            const std::size_t size = std::min(cut, message.size() - at);
            write(std::string_view(message).substr(at, size));
            at += size;
            // The pause of 0 to 19 ms needs bytes still to come, so it falls inside a message,
            // which the reader must not take as ended.
            if (at < message.size() && random() % 8 == 0)
                runFor(std::chrono::milliseconds(random() % 20));
        }
        // Here the message is complete, so a gap of 60 to 99 ms may make the reader flush without
        // harm.
        if (random() % 16 == 0)
            runFor(std::chrono::milliseconds(60 + random() % 40));
    }
}

// Each call reads the whole byte string with a fresh framer, so it can be repeated while more
// bytes arrive. The braces evaluate `take` before `finish`, which hands over what the framer still
// held. Commands other than "Message", such as the participant list, are skipped.
Rows framed(const std::string& bytes, MessageFramer::Commands commands) {
    MessageFramer framer(commands);
    Rows lines;
    for (const FramedReads& reads : {framer.take(bytes), framer.finish()}) {
        for (const FramedMessage& message : reads.messages) {
            if (message.command == "Message")
                lines.push_back(message.argument);
        }
    }
    return lines;
}

// The parameter seeds the generator, so a failing seed produces the same texts and cuts again.
class WireSplit : public ::testing::TestWithParam<unsigned> {};

TEST_P(WireSplit, AParticipantsLinesReachTheServerAndEveryConnectionAsTheSameList) {
    std::mt19937 random(GetParam());
    TestStation host;
    host.station().setOwnUserName("Host");
    host.station().setServerLimits(ServerLimits::off()); // the cuts are tested, not the rate
    host.station().openServer(0);
    RawPeer alice(host.serverSocket().localPort());
    // The watcher never sends AddUser, which is why the list is awaited at two rows, Host and
    // Alice. It must receive the lines all the same.
    RawPeer watcher(host.serverSocket().localPort());
    ASSERT_TRUE(alice.send("AddUser,Alice\n"));
    ASSERT_TRUE(waitUntil([&] { return host.state().userList().size() == 2; }));

    Rows lines;
    Rows messages;
    for (int i = 0; i < 120; ++i) {
        lines.push_back("Alice : " + randomText(random));
        messages.push_back(encodeClosedMessage("Message", lines.back()));
    }
    writeInRandomCuts(random, messages, [&](std::string_view bytes) { alice.send(bytes); });

    // The server logs and passes on what `safeChatLine` makes of a line, so the expected list goes
    // through the same function.
    Rows safe;
    for (const std::string& line : lines)
        safe.push_back(safeChatLine(line));
    // With `>=` a surplus line ends the wait and shows up in the comparison below, rather than as
    // a timeout.
    ASSERT_TRUE(waitUntil([&] { return host.state().chatLog().size() >= safe.size(); }));
    EXPECT_EQ(host.state().chatLog(), safe);
    EXPECT_TRUE(waitUntil(
        [&] { return framed(watcher.received(), MessageFramer::Commands::Protocol) == safe; }));
}

// The opposite direction: a bare QTcpServer plays the server, so the test decides exactly which
// bytes the client station reads.
TEST_P(WireSplit, WhatTheServerWritesReachesAClientAsTheSameList) {
    std::mt19937 random(GetParam());
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    TestStation client;
    client.station().setOwnUserName("Alice");
    client.station().openClient("127.0.0.1", server.serverPort());
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
    // The socket is a child of `server` and is destroyed with it, so the test does not delete it.
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_TRUE(waitUntil([&] { return client.state().mode() == StationMode::Client; }));

    Rows lines;
    // The list goes first and is checked at the end; the comma inside its argument must not split
    // the message.
    Rows messages = {encodeClosedMessage("UserList", "Host,Alice")};
    for (int i = 0; i < 120; ++i) {
        lines.push_back("Host : " + randomText(random));
        messages.push_back(encodeClosedMessage("Message", lines.back()));
    }
    writeInRandomCuts(random, messages, [&](std::string_view bytes) {
        peer->write(bytes.data(), static_cast<qint64>(bytes.size()));
        // Flushing hands each cut to the system at once, instead of letting Qt's buffer gather
        // several into one write.
        peer->flush();
    });

    ASSERT_TRUE(waitUntil([&] { return client.state().chatLog().size() >= lines.size(); }));
    // Unlike the server, the client is expected to keep the lines exactly as sent, so
    // `safeChatLine` is not applied.
    EXPECT_EQ(client.state().chatLog(), lines);
    EXPECT_EQ(client.state().userList().rows(), (Rows{"Host", "Alice"}));
    EXPECT_TRUE(client.alerts().errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, WireSplit, ::testing::Values(1u, 2u, 3u));

// `encodedBytes` is the size of the whole message on the wire, with command and quoting, not that
// of the chat line.
struct RawSizeCase {
    const char* name;
    std::size_t encodedBytes;
    bool arrives;
};

class RawClientLineSize : public ::testing::TestWithParam<RawSizeCase> {};

// The maximum holds for what a raw client sends too: within it and its margin a line arrives
// whole; past them it is dropped whole and the next line is read.
TEST_P(RawClientLineSize, ArrivesWholeOrNotAtAll) {
    TestStation host;
    host.station().setOwnUserName("Host");
    host.station().openServer(0);
    RawPeer alice(host.serverSocket().localPort());
    ASSERT_TRUE(alice.send("AddUser,Alice\n"));
    ASSERT_TRUE(waitUntil([&] { return host.state().userList().size() == 2; }));

    const std::string prefix = "Alice : ";
    // An 'x' needs no escaping and adds exactly one byte, so filling up with `encodedBytes -
    // overhead` of them gives a message of exactly `encodedBytes`. The size must not be below the
    // overhead, or the unsigned subtraction wraps.
    const std::size_t overhead = encodeClosedMessage("Message", prefix).size();
    const std::string line = prefix + std::string(GetParam().encodedBytes - overhead, 'x');
    // Both messages go in one send, so the reader has to find where the long one ends even when it
    // drops it.
    ASSERT_TRUE(alice.send(encodeClosedMessage("Message", line) +
                           encodeClosedMessage("Message", "Alice : next")));

    // Once "next" is the last line, the long line before it has been dealt with, and its absence
    // means it was dropped.
    ASSERT_TRUE(waitUntil([&] {
        const Rows log = host.state().chatLog();
        return !log.empty() && log.back() == "Alice : next";
    }));
    const Rows expected = GetParam().arrives ? Rows{line, "Alice : next"} : Rows{"Alice : next"};
    EXPECT_EQ(host.state().chatLog(), expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RawClientLineSize,
                         ::testing::Values(RawSizeCase{"OneByteUnderTheMaximum",
                                                       MessageFramer::MaxMessageBytes - 1, true},
                                           RawSizeCase{"OneByteOverTheMaximumIsInTheMargin",
                                                       MessageFramer::MaxMessageBytes + 1, true},
                                           RawSizeCase{"PastTheMargin",
                                                       MessageFramer::MaxHeldBytes + 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter is the distance in bytes from the maximum: -1 just fits, 1 is just too long.
class HeadlessLineSize : public ::testing::TestWithParam<int> {};

// A line typed on the headless input is sent when its message fits, else refused by name.
TEST_P(HeadlessLineSize, ALineThatDoesNotFitIsAnErrorEvent) {
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json"});
    ASSERT_TRUE(serve.waitForLines(4));
    const std::size_t overhead = encodeClosedMessage("Message", "GM : ").size();
    // A parameter of -1 converts to a huge unsigned value, but the sum wraps back to one byte
    // less, as intended.
    const std::string typed(MessageFramer::MaxMessageBytes - overhead + GetParam(), 'x');
    serve.write(typed + "\nafter\n");
    // The input is read in order, so the event for "after" shows that the long line has been
    // answered too.
    ASSERT_NE(serve.waitForEvent([](const QJsonObject& e) {
        return e.value("line").toString() == QStringLiteral("GM : after");
    }),
              -1);
    std::vector<QJsonObject> seen;
    for (const QJsonObject& e : serve.events()) {
        const QString kind = e.value("event").toString();
        if (kind == "chat" || kind == "error")
            seen.push_back(e);
    }
    // Exactly one answer to the long line and one to "after": a refused line must not also appear
    // as chat.
    ASSERT_EQ(seen.size(), 2u);
    if (GetParam() > 0) {
        EXPECT_EQ(seen[0],
                  (QJsonObject{{"event", "error"},
                               {"text", QStringLiteral("行が長すぎます (最大 65536 バイト)")}}));
    } else {
        // The 5 is the length of "GM : ". The text is plain ASCII, so QString's length equals the
        // byte count.
        EXPECT_EQ(seen[0].value("line").toString().size(),
                  static_cast<qsizetype>(5 + typed.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(OneByteUnderAndOver, HeadlessLineSize, ::testing::Values(-1, 1));

} // namespace
} // namespace tablelink::test
