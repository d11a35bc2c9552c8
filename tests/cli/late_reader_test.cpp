// A `join` that reads late: stopped for 300 ms around the pick of the game master, it reads the
// raw game master text together with everything after it, and still keeps every line and its
// rights.
#include "net_test_support.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

namespace tablelink::test {
namespace {

// Both sides of a comparison are whole parsed objects, so key order in the text does not matter
// but an extra or absent field makes them unequal.
QJsonObject event(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

bool isChat(const QJsonObject& e, const QString& line) {
    return isEvent(e, "chat") && e.value("line").toString() == line;
}

TEST(LateReader, KeepsTheRightsAndEveryLineAfterTheGameMasterText) {
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json", "--no-log"});
    ASSERT_TRUE(serve.waitForLines(1));
    const auto port = static_cast<quint16>(serve.events()[0].value("port").toInt());
    ASSERT_NE(port, 0);
    HeadlessProcess alice(
        {"join", "--port", QString::number(port), "--name", "Alice", "--json", "--no-log"});
    // Alice must have heard of game master 0 before she is stopped, so the change to 1 is what she
    // reads late.
    ASSERT_NE(alice.waitForEvent([](auto& e) { return e == event(R"({"event":"gm","index":0})"); }),
              -1);

    constexpr int kLines = 20;
    // A stopped process reads nothing, yet its socket stays open and the kernel keeps what arrives
    // for it.
    ASSERT_EQ(::kill(static_cast<pid_t>(alice.processId()), SIGSTOP), 0);
    serve.write("/gm 1\n");
    ASSERT_NE(serve.waitForEvent([](auto& e) { return e == event(R"({"event":"gm","index":1})"); }),
              -1);
    for (int i = 0; i < kLines; ++i)
        serve.write("line " + std::to_string(i) + "\n");
    runFor(300ms);
    ASSERT_EQ(::kill(static_cast<pid_t>(alice.processId()), SIGCONT), 0);

    EXPECT_NE(alice.waitForEvent([](auto& e) { return e == event(R"({"event":"gm","index":1})"); }),
              -1);
    EXPECT_NE(alice.waitForEvent([](auto& e) {
        return isChat(e, QStringLiteral("GM : line %1").arg(kLines - 1));
    }),
              -1);
    // Bob's join makes three rows, which shows that Alice still follows the table after the
    // backlog.
    HeadlessProcess bob({"join", "--port", QString::number(port), "--name", "Bob", "--no-log"});
    const auto bobJoined = alice.waitForEvent(
        [](auto& e) { return isEvent(e, "users") && e.value("users").toArray().size() == 3; });
    EXPECT_NE(bobJoined, -1);

    int lines = 0;
    bool rights = false;
    for (const QJsonObject& e : alice.events()) {
        if (isEvent(e, "chat")) {
            EXPECT_TRUE(isChat(e, QStringLiteral("GM : line %1").arg(lines++)))
                << QJsonDocument(e).toJson().toStdString();
        }
        // The last rights event decides.
        if (isEvent(e, "rights"))
            rights = e.value("gm").toBool();
    }
    EXPECT_EQ(lines, kLines);
    EXPECT_TRUE(rights);
}

} // namespace
} // namespace tablelink::test
