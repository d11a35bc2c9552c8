// The window's Quit while it serves ends the table in order before the program ends: a TCP
// participant and a browser player's page each read the table's end line, and the page is told
// the table ended, though the process is gone right after.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <memory>

#include "doubles/counting_beep.h"
#include "ui/windowed_station.h"

namespace tablelink {
namespace {

constexpr int kWait = 30000;

TEST(WindowedQuit, EndsTheTableSoThatEveryParticipantAndPageReadsItsEnd) {
    fakes::CountingBeep beep;
    auto station = std::make_unique<WindowedStation>(beep);
    station->station().setOwnUserName("GM");
    station->webTable().setPort(0);
    station->station().openServer(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return station->webTable().isListening(); }, kWait));
    const quint16 webPort = station->webTable().localPort();

    QTcpSocket tcp;
    tcp.connectToHost(QHostAddress::LocalHost, station->serverSocket().localPort());
    ASSERT_TRUE(tcp.waitForConnected(kWait));
    tcp.write("AddUser,Tcp");
    QByteArray tcpRead;
    QObject::connect(&tcp, &QTcpSocket::readyRead, [&] { tcpRead += tcp.readAll(); });

    QWebSocket page(QStringLiteral("http://127.0.0.1:%1").arg(webPort));
    std::vector<QJsonObject> events;
    bool pageClosed = false;
    QObject::connect(&page, &QWebSocket::textMessageReceived, [&](const QString& message) {
        events.push_back(QJsonDocument::fromJson(message.toUtf8()).object());
    });
    QObject::connect(&page, &QWebSocket::disconnected, [&] { pageClosed = true; });
    page.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/socket").arg(webPort)));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return page.state() == QAbstractSocket::ConnectedState; }, kWait));
    page.sendTextMessage(QStringLiteral(R"({"t":"join","name":"Page"})"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return station->station().state().userList().size() == 3; }, kWait));

    // As the program does when the window has closed: end the table, then the process.
    bool ended = false;
    station->endTable([&] { ended = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, kWait));
    station.reset();

    ASSERT_TRUE(QTest::qWaitFor([&] { return pageClosed; }, kWait));
    const auto endLine = std::find_if(events.begin(), events.end(), [](const QJsonObject& e) {
        return e["t"] == "line" && e["speaker"] == "DiceBot" &&
               e["text"] == QStringLiteral("セッションを終了しました");
    });
    EXPECT_NE(endLine, events.end());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["t"], "closed");
    EXPECT_EQ(events.back()["ended"], true);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return tcpRead.contains("DiceBot : セッションを終了しました"); }, kWait))
        << tcpRead.toStdString();
}

} // namespace
} // namespace tablelink
