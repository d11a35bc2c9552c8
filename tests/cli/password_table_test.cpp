// A dedicated server with both passwords over loopback: `serve --no-stdin` and headless `join`
// processes, and a raw client for an unmodified station. Only a station that proves the table's
// password joins; the one that proves the game master's becomes the game master and reads a
// player's secret result; an unmodified station reads its one line and is closed.
#include "net_test_support.h"

#include "core/wire/closed_message.h"
#include "core/wire/password_proof.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tablelink::test {
namespace {

// A file of its owner's alone, as a password file should be.
QString writePasswordFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(text);
    return path;
}

bool hasEvent(HeadlessProcess& process, const char* name, const QString& field,
              const QJsonValue& value) {
    for (const QJsonObject& event : process.events()) {
        if (isEvent(event, name) && event.value(field) == value)
            return true;
    }
    return false;
}

// Whether the participant list ever named `name`, as this process heard it.
bool everListed(HeadlessProcess& process, const QString& name) {
    for (const QJsonObject& event : process.events()) {
        if (isEvent(event, "users") && event.value("users").toArray().contains(name))
            return true;
    }
    return false;
}

bool saidIn(HeadlessProcess& process, const QString& piece) {
    for (const QJsonObject& event : process.events()) {
        if (isEvent(event, "chat") && event.value("line").toString().contains(piece))
            return true;
    }
    return false;
}

class PasswordService : public ::testing::Test {
protected:
    void SetUp() override {
        // A line end of another system is no part of the password.
        table = writePasswordFile(dir, "table", "sesame\r\nnot this line\n");
        gm = writePasswordFile(dir, "gm", "master\n");
        wrong = writePasswordFile(dir, "wrong", "guess\n");
        serve = std::make_unique<HeadlessProcess>(
            QStringList{"serve", "--port", "0", "--json", "--no-log", "--no-stdin", "--name", "svc",
                        "--password-file", table, "--gm-password-file", gm});
        const qsizetype mode = serve->waitForEvent([](auto& e) { return isEvent(e, "mode"); });
        ASSERT_NE(mode, -1);
        port =
            QString::number(serve->events()[static_cast<std::size_t>(mode)].value("port").toInt());
    }
    std::unique_ptr<HeadlessProcess> join(const QString& name, QStringList options) {
        options =
            QStringList{"join", "127.0.0.1", "--port", port, "--json", "--no-log", "--name", name} +
            options;
        return std::make_unique<HeadlessProcess>(options);
    }

    QTemporaryDir dir;
    QString table, gm, wrong;
    std::unique_ptr<HeadlessProcess> serve;
    QString port;
};

TEST_F(PasswordService, TheGameMasterWhoProvedReadsAPlayersSecretResult) {
    // An unmodified station is first at the door, and stays there the longest.
    RawPeer old(static_cast<quint16>(port.toUInt()));
    ASSERT_TRUE(old.connected());
    ASSERT_TRUE(old.send(R"(AddUser,"Old")"));

    auto gina = join("Gina", {"--password-file", table, "--gm-password-file", gm});
    ASSERT_NE(
        gina->waitForEvent([](auto& e) { return isEvent(e, "rights") && e.value("gm") == true; }),
        -1);
    auto pat = join("Pat", {"--password-file", table});
    ASSERT_NE(pat->waitForEvent([](auto& e) {
        return isEvent(e, "users") && e.value("users").toArray().size() == 3;
    }),
              -1);
    pat->write("S2D6 peek\n");
    ASSERT_NE(gina->waitForEvent([](auto& e) {
        return isEvent(e, "chat") && e.value("line").toString().contains("[シークレット #");
    }),
              -1);
    EXPECT_TRUE(saidIn(*gina, "Pat : S2D6 peek"));

    // A wrong game master's password: an error, exit 1, and no secret of the table read.
    auto wrongGm = join("Walt", {"--password-file", table, "--gm-password-file", wrong});
    ASSERT_TRUE(wrongGm->waitForExit());
    EXPECT_EQ(wrongGm->exitCode(), 1);
    EXPECT_NE(wrongGm->waitForEvent([](auto& e) { return isEvent(e, "error"); }), -1);
    EXPECT_FALSE(hasEvent(*wrongGm, "rights", "gm", true));
    EXPECT_FALSE(saidIn(*wrongGm, "S2D6"));

    // The unmodified station had its one line, then its seat closed.
    const std::string cue = encodeClosedMessage("Message", kProtectedTableLine);
    EXPECT_TRUE(waitUntil([&] { return old.closedByServer(); }, 20s));
    EXPECT_EQ(old.received(), cue);
}

struct DoorCase {
    const char* name;
    bool givesPassword;
    bool rightPassword;
};

class PasswordServiceDoor : public PasswordService,
                            public ::testing::WithParamInterface<DoorCase> {};

TEST_P(PasswordServiceDoor, AJoinWithoutTheRightPasswordIsAnErrorAndExitOne) {
    QStringList options;
    if (GetParam().givesPassword)
        options = {"--password-file", GetParam().rightPassword ? table : wrong};
    auto station = join("Eve", options);
    ASSERT_TRUE(station->waitForExit());
    EXPECT_EQ(station->exitCode(), 1);
    EXPECT_NE(station->waitForEvent([](auto& e) { return isEvent(e, "error"); }), -1);
    EXPECT_FALSE(everListed(*station, "Eve"));
    EXPECT_FALSE(everListed(*serve, "Eve"));
}

INSTANTIATE_TEST_SUITE_P(Joins, PasswordServiceDoor,
                         ::testing::Values(DoorCase{"NoPassword", false, false},
                                           DoorCase{"WrongPassword", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tablelink::test
