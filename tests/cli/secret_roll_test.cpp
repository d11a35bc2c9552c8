// A secret roll at a table over loopback: `serve` and a headless bystander `join` as child
// processes, raw clients for the roller, the other participants and a connection without a row.
// Until the reveal, the roll's typed line (its command and comment) is wherever its result is and
// nowhere else: in no bystander's bytes, log file or headless events.
#include "net_test_support.h"

#include "core/wire/closed_message.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace tablelink::test {
namespace {

const std::string kComment = "聞き耳（こっそり）";
const std::string kCommand = "S1D100<=70";

// Every file of a log folder, as one text.
std::string logFiles(const QString& folder) {
    std::string text;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll().toStdString();
    }
    return text;
}

// The chat lines among a headless station's events, one per line.
std::string chatEvents(HeadlessProcess& process) {
    std::string text;
    for (const QJsonObject& event : process.events()) {
        if (isEvent(event, "chat"))
            text += event.value("line").toString().toStdString() + '\n';
    }
    return text;
}

std::size_t count(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t pos = text.find(piece); pos != std::string::npos;
         pos = text.find(piece, pos + piece.size()))
        ++n;
    return n;
}

struct SecretRollCase {
    const char* name;
    bool serverRolls; // the serving station's user types it; otherwise Alice, a client
    int gameMaster;   // 0 the serving station's user, 2 Bob
};

void PrintTo(const SecretRollCase& c, std::ostream* os) {
    *os << c.name;
}

class SecretRollTable : public ::testing::TestWithParam<SecretRollCase> {
protected:
    void SetUp() override {
        serve = std::make_unique<HeadlessProcess>(QStringList{
            "serve", "--port", "0", "--name", "GM", "--json", "--log-dir", serverLogs.path()});
        const qsizetype mode = serve->waitForEvent([](auto& e) { return isEvent(e, "mode"); });
        ASSERT_NE(mode, -1);
        port = static_cast<quint16>(
            serve->events()[static_cast<std::size_t>(mode)].value("port").toInt());
        // One at a time: the rows' order is the order the server reads the joins in.
        alice = joinRaw("Alice");
        ASSERT_TRUE(rowsAre(2));
        bob = joinRaw("Bob");
        ASSERT_TRUE(rowsAre(3));
        // Carol reads it in her history: then her hello has been answered, and she is told of
        // the commitment to every secret roll.
        serve->write("welcome\n");
        ASSERT_NE(serve->waitForEvent([](auto& e) {
            return isEvent(e, "chat") && e.value("line").toString() == "GM : welcome";
        }),
                  -1);
        carol = std::make_unique<HeadlessProcess>(
            QStringList{"join", "127.0.0.1", "--port", QString::number(port), "--name", "Carol",
                        "--json", "--log-dir", carolLogs.path()});
        ASSERT_TRUE(rowsAre(4));
        ASSERT_NE(carol->waitForEvent([](auto& e) {
            return isEvent(e, "notice") && e.value("text").toString() == "ここから参加";
        }),
                  -1);
        dave = joinRaw("Dave");
        ASSERT_TRUE(rowsAre(5));
        stranger = std::make_unique<RawPeer>(port);

        // Each place a line could reach, by what it holds so far.
        places = {
            {"Alice's connection", [this] { return alice->received(); }},
            {"Bob's connection", [this] { return bob->received(); }},
            {"Dave's connection", [this] { return dave->received(); }},
            {"the connection without a row", [this] { return stranger->received(); }},
            {"the server's events", [this] { return chatEvents(*serve); }},
            {"the server's log file", [this] { return logFiles(serverLogs.path()); }},
            {"Carol's events", [this] { return chatEvents(*carol); }},
            {"Carol's log file", [this] { return logFiles(carolLogs.path()); }},
        };
    }

    std::unique_ptr<RawPeer> joinRaw(const std::string& name) {
        auto peer = std::make_unique<RawPeer>(port);
        peer->send(encodeClosedMessage("AddUser", name));
        return peer;
    }
    bool rowsAre(std::size_t rows) {
        return serve->waitForEvent([rows](auto& e) {
            return isEvent(e, "users") &&
                   e.value("users").toArray().size() == static_cast<qsizetype>(rows);
        }) != -1;
    }
    // Waits until every place holds `piece`: what went out before it has arrived everywhere.
    bool everywhere(const std::string& piece) {
        return waitUntil([&] {
            for (const auto& [place, text] : places) {
                if (text().find(piece) == std::string::npos)
                    return false;
            }
            return true;
        });
    }
    void says(const std::string& typed) {
        if (GetParam().serverRolls)
            serve->write(typed + "\n");
        else
            alice->send(encodeClosedMessage("Message", "Alice : " + typed));
    }
    // The places that see the secret: the roller's and the game master's.
    bool privileged(const std::string& place) const {
        const bool gmIsBob = GetParam().gameMaster == 2;
        const bool serverPlace = place.starts_with("the server's");
        if (place == "Alice's connection")
            return !GetParam().serverRolls;
        if (place == "Bob's connection")
            return gmIsBob;
        if (serverPlace)
            return GetParam().serverRolls || !gmIsBob;
        return false;
    }

    QTemporaryDir serverLogs;
    QTemporaryDir carolLogs;
    std::unique_ptr<HeadlessProcess> serve;
    std::unique_ptr<HeadlessProcess> carol;
    std::unique_ptr<RawPeer> alice;
    std::unique_ptr<RawPeer> bob;
    std::unique_ptr<RawPeer> dave;
    std::unique_ptr<RawPeer> stranger;
    quint16 port = 0;
    std::map<std::string, std::function<std::string()>> places;
};

TEST_P(SecretRollTable, TheTypedLineGoesWhereTheResultGoesUntilTheReveal) {
    if (GetParam().gameMaster == 2) {
        serve->write("/gm 2\n");
        ASSERT_TRUE(waitUntil([&] {
            return bob->received().ends_with("GMMode, True" + encodeClosedMessage("GMUser", "2"));
        }));
    }
    const std::string roller = GetParam().serverRolls ? "GM" : "Alice";
    says(kCommand + " " + kComment);
    // The server reads its own input and Dave's connection in either order: the roll must be
    // made before the sentinel is sent, or the sentinel can arrive everywhere first.
    ASSERT_TRUE(
        waitUntil([&] { return chatEvents(*serve).find("シークレット") != std::string::npos; }));
    dave->send(encodeClosedMessage("Message", "Dave : sentinel"));
    ASSERT_TRUE(everywhere("Dave : sentinel"));

    for (const auto& [place, text] : places) {
        const std::string seen = text();
        if (privileged(place)) {
            EXPECT_EQ(count(seen, roller + " : " + kCommand + " " + kComment), 1u) << place;
            EXPECT_EQ(count(seen, "[シークレット #1]"), 1u) << place;
        } else {
            EXPECT_EQ(seen.find(kComment), std::string::npos) << place << ":\n" << seen;
            EXPECT_EQ(seen.find(kCommand), std::string::npos) << place << ":\n" << seen;
            EXPECT_EQ(count(seen, "DiceBot : " + roller + " (シークレットダイス #1)"), 1u) << place;
        }
    }

    says("OPEN#1");
    ASSERT_TRUE(everywhere("[公開 #1]"));
    for (const auto& [place, text] : places) {
        const std::string seen = text();
        EXPECT_EQ(count(seen, roller + " : " + kCommand + " " + kComment), 1u)
            << place << " holds the typed line once:\n"
            << seen;
        EXPECT_LT(seen.find(roller + " : OPEN#1"), seen.find("[公開 #1]")) << place;
    }
    // Carol, a tablelink station, was told the commitment with the roll and checks the reveal;
    // the unmodified connections were told nothing of it.
    QString told, revealed;
    for (const QJsonObject& event : carol->events()) {
        const QString line = event.value("line").toString();
        if (line.endsWith("(シークレットダイス #1)"))
            told = event.value("commitment").toString();
        if (line.endsWith("[公開 #1]")) {
            revealed = event.value("commitment").toString();
            EXPECT_EQ(event.value("verified"), QJsonValue(true));
        }
    }
    EXPECT_EQ(told.size(), 64);
    EXPECT_EQ(revealed, told);
    for (const auto* peer : {alice.get(), bob.get(), dave.get(), stranger.get()})
        EXPECT_EQ(peer->received().find("Tablelink"), std::string::npos);
    serve->closeInput();
    EXPECT_TRUE(serve->waitForExit());
}

INSTANTIATE_TEST_SUITE_P(
    Rollers, SecretRollTable,
    ::testing::Values(SecretRollCase{"AClientWithTheGameMasterAtRowZero", false, 0},
                      SecretRollCase{"AClientWithTheGameMasterAtAClientRow", false, 2},
                      SecretRollCase{"TheServingStationAsGameMaster", true, 0},
                      SecretRollCase{"TheServingStationWithAClientGameMaster", true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tablelink::test
