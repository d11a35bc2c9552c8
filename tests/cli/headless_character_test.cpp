// Speaking as a character at the headless station: the file of --character, /as, /palette, /p, and
// what an unmodified station receives.
#include "net_test_support.h"

#include "core/wire/closed_message.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tablelink::test {
namespace {

// The QFile closes, and so flushes, when it goes out of scope, so the text is on disk before a
// test starts the process that reads it. The text is written up to its terminating NUL. The file
// lives as long as dir does, so dir must outlast that process.
QString writeFile(const QTemporaryDir& dir, const char* name, const char* text) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// Keeps the order of output, so callers may index the result and compare it with the order of the
// lines they typed.
std::vector<QJsonObject> eventsOf(HeadlessProcess& process, const char* name) {
    std::vector<QJsonObject> found;
    for (const QJsonObject& e : process.events()) {
        if (isEvent(e, name))
            found.push_back(e);
    }
    return found;
}

// One scripted session is run to its end first and judged afterwards, from the events the server
// printed and from the bytes Alice received.
TEST(HeadlessCharacter, SpeaksAsTheLoadedCharacterToAnUnmodifiedStation) {
    const QTemporaryDir dir;
    // In the raw string \n stays two characters, which the JSON parser turns into line breaks. The
    // commands therefore hold three lines, of which //SKILL=60 sets a variable and is no palette
    // line, so /p 2 means the STR line.
    const QString sheet = writeFile(dir, "butler.json", R"({"kind":"character","data":{
        "name":"執事","params":[{"label":"STR","value":"15"}],
        "commands":"1D100<={SKILL} 【目星】\n//SKILL=60\nSTR {STR} {POW}"}})");
    // A text file carries no name field: the character is called doctor after the file name.
    const QString plain = writeFile(dir, "doctor.txt", "1D6\n");
    HeadlessProcess serve({"serve", "--port", "0", "--name", "GM", "--json", "--no-log",
                           "--character", sheet, "--character", plain});
    ASSERT_TRUE(serve.waitForLines(4));
    const quint16 port = static_cast<quint16>(serve.events()[0].value("port").toInt());
    RawPeer alice(port);
    alice.send("AddUser,Alice");
    ASSERT_NE(serve.waitForEvent([](auto& e) { return e.value("users").toArray().size() == 2; }),
              -1);

    // Alice, a raw station, speaks as her character, and tries to speak as the game master.
    alice.send("Message,\"医者 (Alice) : 診ます\"");
    ASSERT_NE(serve.waitForEvent([](auto& e) { return isEvent(e, "chat"); }), -1);
    // GM is the server user's own name. The server drops that claim and passes the line on as
    // plain "Alice : ...".
    alice.send("Message,\"GM (Alice) : I am the GM\"");
    ASSERT_NE(serve.waitForEvent(
                  [](auto& e) { return e.value("line").toString() == "Alice : I am the GM"; }),
              -1);

    // All commands go in at once and run in order. /p 2 speaks as 執事, /p 1 as doctor, and a bare
    // /as returns to the user's own name for "last". The two lines before /quit are meant to fail.
    serve.write("/palette\nfirst\n/as 執事\n/p 2\n/as doctor\n/p 1\n/as\nlast\n/as nobody\n"
                "/p 5\n/quit\n");
    ASSERT_TRUE(serve.waitForExit());
    EXPECT_EQ(serve.exitCode(), 0);

    const auto palette = eventsOf(serve, "palette");
    ASSERT_EQ(palette.size(), 1u);
    EXPECT_EQ(palette[0].value("character").toString(), QStringLiteral("執事"));
    EXPECT_EQ(
        palette[0].value("lines").toArray(),
        QJsonArray({QStringLiteral("1D100<={SKILL} 【目星】"), QStringLiteral("STR {STR} {POW}")}));

    // The first character is current before /as: its variables expand, under the user's name.
    std::vector<QString> chat;
    std::vector<QString> characters;
    for (const QJsonObject& e : eventsOf(serve, "chat")) {
        // The roll of 1D6 arrives as a chat event too, marked dice, and its result is random, so
        // it is left out of the exact comparison.
        if (e.value("dice").toBool())
            continue;
        chat.push_back(e.value("line").toString());
        characters.push_back(e.value("character").toString());
    }
    EXPECT_EQ(chat,
              (std::vector<QString>{QStringLiteral("医者 (Alice) : 診ます"), "Alice : I am the GM",
                                    "GM : first", QStringLiteral("執事 (GM) : STR 15 {POW}"),
                                    "doctor (GM) : 1D6", "GM : last"}));
    // Runs parallel to chat. An event without a character key reads as an empty string, as for the
    // refused GM line.
    EXPECT_EQ(characters, (std::vector<QString>{QStringLiteral("医者"), "", "",
                                                QStringLiteral("執事"), "doctor", ""}));
    const auto notices = eventsOf(serve, "notice");
    EXPECT_TRUE(std::any_of(notices.begin(), notices.end(), [](const QJsonObject& e) {
        return e.value("text").toString().contains(QStringLiteral("{POW} は定義されていません"));
    }));
    const auto errors = eventsOf(serve, "error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].value("text").toString().startsWith("/as: no character nobody"));
    EXPECT_TRUE(errors[1].value("text").toString().startsWith("/p N:"));

    // An unmodified station reads the lines as they stand, the roll as the character's.
    EXPECT_NE(alice.received().find(encodeClosedMessage("Message", "執事 (GM) : STR 15 {POW}")),
              std::string::npos);
    EXPECT_NE(alice.received().find(encodeClosedMessage("Message", "doctor (GM) : 1D6")),
              std::string::npos);
    // The search stops before the result, which differs from run to run.
    EXPECT_NE(alice.received().find("Message,\"DiceBot : doctor (GM) (1D6) "), std::string::npos);
}

TEST(HeadlessCharacter, AFileThatCannotBeReadEndsBeforeAnythingOpens) {
    const QTemporaryDir dir;
    // The data object is valid JSON but has no name, which is enough to refuse the sheet.
    const QString broken = writeFile(dir, "broken.json", R"({"kind":"character","data":{}})");
    HeadlessProcess serve({"serve", "--port", "0", "--json", "--no-log", "--character", broken});
    ASSERT_TRUE(serve.waitForExit());
    EXPECT_EQ(serve.exitCode(), 1);
    const auto events = serve.events();
    // A single event means no mode event was printed, so the server never reported a port.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value("text").toString(),
              "--character " + broken + QStringLiteral(": data.name がありません"));
}

} // namespace
} // namespace tablelink::test
