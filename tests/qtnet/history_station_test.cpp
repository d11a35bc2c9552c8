// History and resume over loopback: a tablelink station that joins late reads the table's public
// lines, one that drops and comes back reads what it missed, under its old name; unmodified peers
// receive nothing new.
#include "net_test_support.h"

#include "core/base/clock.h"
#include "core/dice/fixed_dice_source.h"
#include "core/table_log.h"
#include "core/wire/closed_message.h"
#include "core/wire/tablelink_message.h"
#include "doubles/manual_timer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace tablelink::test {
namespace {

using Lines = std::vector<std::string>;

// A tablelink client on the test thread that reconnects by itself; its waits run on a manual
// clock.
struct TablelinkClient {
    QtServerSocket unusedServer;
    QtClientSocket socket;
    fakes::ManualTimer timer;
    fakes::RecordingAlerts alerts;
    Station station{unusedServer, socket, timer, alerts};
    SystemClock clock;
    QObject context;
    TableLog log{station, clock,
                 [this] { QTimer::singleShot(0, &context, [this] { log.settle(); }); }};

    Lines linesFrom(LineOrigin origin) const {
        Lines lines;
        for (const LogLine& line : station.state().chatLines()) {
            if (line.origin == origin && line.kind != LogLineKind::Notice)
                lines.push_back(line.text);
        }
        return lines;
    }
    bool hasNotice(std::string_view text) const {
        const auto& lines = station.state().chatLines();
        return std::any_of(lines.begin(), lines.end(), [&](const LogLine& line) {
            return line.kind == LogLineKind::Notice && line.text == text;
        });
    }
};

// The serving station "GM" with Bob, an unmodified peer.
class HistoryStation : public ::testing::Test {
protected:
    void SetUp() override {
        gm.station().setDiceSource(dice);
        gm.station().setOwnUserName("GM");
        gm.station().openServer(0);
        ASSERT_EQ(gm.state().mode(), StationMode::Server);
        port = gm.serverSocket().localPort();
        bob = std::make_unique<RawPeer>(port);
        bob->send(encodeClosedMessage("AddUser", "Bob"));
        ASSERT_TRUE(serverShows({"GM", "Bob"}));
    }
    bool serverShows(const Lines& rows) {
        return waitUntil([&] { return gm.state().userList().rows() == rows; });
    }
    bool serverLogged(const std::string& line) {
        return waitUntil([&] {
            const Lines log = gm.state().chatLog();
            return std::find(log.begin(), log.end(), line) != log.end();
        });
    }
    void aliceJoins() {
        alice.station.setOwnUserName("Alice");
        alice.station.setReconnect(true);
        alice.station.openClient("127.0.0.1", port);
    }

    FixedDiceSource dice{{3, 4}};
    TestStation gm;
    quint16 port = 0;
    std::unique_ptr<RawPeer> bob;
    TablelinkClient alice;
};

TEST_F(HistoryStation, ALateJoinerReadsThePublicLinesAboveTheDividerAndARawPeerNothingNew) {
    gm.station().sendChatLine("welcome");
    bob->send(encodeClosedMessage("Message", "Bob : S2D6"));
    bob->send(encodeClosedMessage("Message", "Bob : @GM psst"));
    bob->send(encodeClosedMessage("Message", "Bob : hi all"));
    ASSERT_TRUE(serverLogged("Bob : hi all"));

    aliceJoins();
    ASSERT_TRUE(waitUntil([&] { return alice.hasNotice("ここから参加"); }));
    EXPECT_EQ(alice.linesFrom(LineOrigin::History), (Lines{"GM : welcome", "Bob : hi all"}));
    EXPECT_TRUE(alice.linesFrom(LineOrigin::Live).empty());
    EXPECT_TRUE(alice.station.serverIsTablelink());

    // An unmodified peer that joins now reads what it always read: the list and what is said.
    RawPeer carol(port);
    carol.send(encodeClosedMessage("AddUser", "Carol"));
    ASSERT_TRUE(serverShows({"GM", "Bob", "Alice", "Carol"}));
    bob->send(encodeClosedMessage("Message", "Bob : sentinel"));
    ASSERT_TRUE(waitUntil([&] {
        return carol.received().ends_with(encodeClosedMessage("Message", "Bob : sentinel"));
    }));
    EXPECT_EQ(carol.received().find("Tablelink"), std::string::npos);
    EXPECT_EQ(carol.received().find("welcome"), std::string::npos);
    EXPECT_EQ(bob->received().find("Tablelink"), std::string::npos);
    EXPECT_TRUE(
        waitUntil([&] { return alice.linesFrom(LineOrigin::Live) == Lines{"Bob : sentinel"}; }));
}

TEST_F(HistoryStation, AStationThatDropsComesBackUnderItsNameAndReadsWhatItMissedOnceInOrder) {
    QTemporaryDir folder;
    alice.log.setFolder(folder.path().toStdString());
    aliceJoins();
    ASSERT_TRUE(serverShows({"GM", "Bob", "Alice"}));
    ASSERT_TRUE(waitUntil([&] { return alice.station.holdsResumeToken(); }));
    const std::string file = alice.log.filePath();

    alice.socket.close(); // the connection drops; the station did not leave
    ASSERT_TRUE(serverShows({"GM", "Bob"}));
    ASSERT_TRUE(alice.station.isReconnecting());
    gm.station().sendChatLine("one");
    gm.station().sendChatLine("@Alice two");
    bob->send(encodeClosedMessage("Message", "Bob : three"));
    ASSERT_TRUE(serverLogged("Bob : three"));

    alice.timer.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return alice.linesFrom(LineOrigin::Missed).size() >= 3; }));
    EXPECT_EQ(alice.linesFrom(LineOrigin::Missed),
              (Lines{"GM : one", "GM : @Alice two", "Bob : three"}));
    EXPECT_TRUE(alice.hasNotice("切断中の発言"));
    EXPECT_TRUE(serverShows({"GM", "Bob", "Alice"}));
    EXPECT_EQ(alice.station.state().userList().rows(), (Lines{"GM", "Bob", "Alice"}));
    EXPECT_TRUE(alice.linesFrom(LineOrigin::History).empty()) << "no history on a resume";
    // Nobody ever saw it under another name: not Bob, an unmodified station watching, not the
    // serving station's log, not the station itself.
    bob->send(encodeClosedMessage("Message", "Bob : sentinel"));
    ASSERT_TRUE(waitUntil([&] {
        return bob->received().ends_with(encodeClosedMessage("Message", "Bob : sentinel"));
    }));
    EXPECT_EQ(bob->received().find("(2)"), std::string::npos) << bob->received();
    for (const Lines& log : {gm.state().chatLog(), alice.station.state().chatLog()}) {
        for (const std::string& line : log)
            EXPECT_EQ(line.find("(2)"), std::string::npos) << line;
    }

    // The evening goes on in the one file.
    EXPECT_EQ(alice.log.filePath(), file);
    const auto files = std::filesystem::directory_iterator(folder.path().toStdString());
    EXPECT_EQ(std::distance(begin(files), end(files)), 1);
    std::ifstream in(file);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    const std::size_t divider = written.find("切断中の発言");
    ASSERT_NE(divider, std::string::npos) << written;
    EXPECT_NE(written.find("GM : one", divider), std::string::npos) << written;
    EXPECT_NE(written.find("Bob : three", divider), std::string::npos) << written;
}

// An unmodified station at the address of a seat away that asks for its name never says hello: it
// joins within the wait for one, under another name, and its early line follows.
TEST_F(HistoryStation, AnUnmodifiedStationAskingForAKeptNameJoinsAfterTheWait) {
    aliceJoins();
    ASSERT_TRUE(waitUntil([&] { return alice.station.holdsResumeToken(); }));
    // The server cannot tell a leave from a drop: the name stays kept for the seat.
    alice.station.leave();
    ASSERT_TRUE(serverShows({"GM", "Bob"}));

    RawPeer carol(port);
    carol.send(encodeClosedMessage("AddUser", "Alice") +
               encodeClosedMessage("Message", "Alice : early"));
    ASSERT_TRUE(serverLogged("Alice (2) : early"));
    EXPECT_TRUE(serverShows({"GM", "Bob", "Alice (2)"}));
    EXPECT_EQ(carol.received().find("Tablelink"), std::string::npos);
}

// A station given a token that comes back to an unmodified server which took over the address
// and port meanwhile sends it nothing of ours: it has read no closed form there.
TEST(ComingBack, AnUnmodifiedServerAtTheSameAddressReceivesNoTablelinkByte) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket*> accepted;
    std::vector<std::string> received;
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = listener.nextPendingConnection()) {
            const std::size_t index = accepted.size();
            accepted.push_back(socket);
            received.emplace_back();
            QObject::connect(socket, &QTcpSocket::readyRead, [&, socket, index] {
                received[index] += socket->readAll().toStdString();
            });
        }
    });
    const auto hasReceived = [&](std::size_t index, std::string_view bytes) {
        return waitUntil([&] {
            return received.size() > index && received[index].find(bytes) != std::string::npos;
        });
    };
    TablelinkClient alice;
    alice.station.setOwnUserName("Alice");
    alice.station.setReconnect(true);
    alice.station.openClient("127.0.0.1", listener.serverPort());

    // First a tablelink server, which gives a token; then the connection drops.
    ASSERT_TRUE(hasReceived(0, encodeClosedMessage("AddUser", "Alice")));
    accepted[0]->write(QByteArray::fromStdString(
        encodeClosedMessage("UserList", "Alice") +
        encodeTablelinkMessage("hello", helloFields({"history", "resume"})) +
        encodeTablelinkMessage("token", {"0123456789abcdef0123456789abcdef"})));
    ASSERT_TRUE(waitUntil([&] { return alice.station.holdsResumeToken(); }));
    accepted[0]->abort();
    ASSERT_TRUE(waitUntil([&] { return alice.station.isReconnecting(); }));

    // Then an unmodified one at the same address and port: its list has no line feed.
    alice.timer.advance(std::chrono::seconds(1));
    ASSERT_TRUE(hasReceived(1, encodeClosedMessage("AddUser", "Alice")));
    accepted[1]->write(R"(UserList,"Bob,Alice")");
    ASSERT_TRUE(waitUntil([&] {
        return alice.station.state().userList().rows() == Lines{"Bob", "Alice"};
    }));
    alice.station.sendChatLine("sentinel");
    ASSERT_TRUE(hasReceived(1, "sentinel"));
    EXPECT_EQ(received[1].find("Tablelink"), std::string::npos) << received[1];
}

} // namespace
} // namespace tablelink::test
