// What an attacker on the network tried against a table, as a stranger that never joined and as
// a participant: each attempt is checked at the server's log and at two clients, a station in
// this process and a `tablelink join`, once a sentinel on the attacker's own connection has gone
// round the table.
#include "net_test_support.h"

#include "core/wire/message_framer.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tablelink::test {
namespace {

using Rows = std::vector<std::string>;
using namespace std::string_view_literals;

// Each entry of `writes` goes out as a send of its own, straight after the one before, with no
// wait for a reaction. An entry need not end in a line break, so an attempt can leave the server
// in the middle of a message.
struct AttackCase {
    const char* name;
    bool asParticipant; // else a stranger that never sent AddUser
    std::vector<std::string> writes;
};

// The honest table: Host serves, Alice is a station here, Bob a `join` process.
class WireAttack : public ::testing::TestWithParam<AttackCase> {
protected:
    // The joins are made one at a time, each awaited before the next, because the test body relies
    // on the rows being Host, Alice, Bob in that order.
    void SetUp() override {
        host.station().setOwnUserName("Host");
        host.station().openServer(0);
        port = host.serverSocket().localPort();
        alice.with([&](TestStation& s) {
            s.station().setOwnUserName("Alice");
            s.station().openClient("127.0.0.1", port);
            return 0;
        });
        ASSERT_TRUE(waitUntil([&] { return hostUsers().size() == 2; }));
        bob = std::make_unique<HeadlessProcess>(
            QStringList{"join", "--port", QString::number(port), "--name", "Bob", "--json"});
        ASSERT_TRUE(waitUntil([&] { return hostUsers().size() == 3; }));
        // Bob's list comes out of his process's events, so it can lag behind the server's. An
        // attempt starts only once both agree.
        ASSERT_TRUE(waitUntil([&] { return bobUsers() == hostUsers(); }));
    }

    Rows hostUsers() { return host.state().userList().rows(); }
    // Replays every event so far and keeps the newest "users" list, since each such event carries
    // the whole list. Before the first one the result is empty.
    Rows bobUsers() {
        Rows last;
        for (const QJsonObject& e : bob->events()) {
            if (e.value("event").toString() == "users") {
                last.clear();
                for (const QJsonValue& name : e.value("users").toArray())
                    last.push_back(name.toString().toStdString());
            }
        }
        return last;
    }
    // The last "rights" event decides, and no event at all counts as no rights.
    bool bobHasRights() {
        bool rights = false;
        for (const QJsonObject& e : bob->events()) {
            if (e.value("event").toString() == "rights")
                rights = e.value("gm").toBool();
        }
        return rights;
    }
    // Notices are left out because the test body demands a speaker and " : " in every line it gets
    // from here.
    static Rows chatLines(const StationState& state) {
        Rows lines;
        for (const LogLine& line : state.chatLines()) {
            if (line.kind != LogLineKind::Notice)
                lines.push_back(line.text);
        }
        return lines;
    }
    Rows bobChat() {
        Rows lines;
        for (const QJsonObject& e : bob->events()) {
            if (e.value("event").toString() == "chat")
                lines.push_back(e.value("line").toString().toStdString());
        }
        return lines;
    }
    // A prefix is enough, so a name that has something added after "Sentinel" still ends the wait.
    static bool hasSentinel(const Rows& users) {
        return std::any_of(users.begin(), users.end(),
                           [](const std::string& name) { return name.starts_with("Sentinel"); });
    }

    TestStation host;
    quint16 port = 0;
    StationThread alice;
    std::unique_ptr<HeadlessProcess> bob;
};

TEST_P(WireAttack, DoesNoHarm) {
    const AttackCase& c = GetParam();
    RawPeer mallory(port);
    // Alice and Bob hold the first two connections and Mallory's is the third; the host needs none
    // to itself.
    ASSERT_TRUE(waitUntil([&] { return host.serverSocket().connections().size() == 3; }));
    // A participant must be in the list before the attempt begins, or its first bytes would be
    // tested as a stranger's.
    if (c.asParticipant) {
        ASSERT_TRUE(mallory.send("AddUser,Mallory\n"));
        ASSERT_TRUE(waitUntil([&] { return hostUsers().size() == 4; }));
    }
    for (const std::string& bytes : c.writes)
        ASSERT_TRUE(mallory.send(bytes));
    // Whatever the attack left the connection in, these bytes get the sentinel into the list.
    ASSERT_TRUE(mallory.send("\n,AddUser,Sentinel\nReNameUser,Sentinel\n"));
    // Most checks below are that something is absent, which would pass trivially if they ran too
    // early. `hostUsers()` is read again at each poll, so the clients are compared with the
    // current list, even if the sentinel's rename changes it once more.
    ASSERT_TRUE(waitUntil([&] { return hasSentinel(hostUsers()); }));
    ASSERT_TRUE(waitUntil([&] { return alice.users() == hostUsers(); }));
    ASSERT_TRUE(waitUntil([&] { return bobUsers() == hostUsers(); }));

    const Rows users = hostUsers();
    // The set drops repeated names, so the sizes differ as soon as two rows are equal.
    EXPECT_EQ(std::set<std::string>(users.begin(), users.end()).size(), users.size())
        << "every name is unique";
    for (const std::string& name : users) {
        EXPECT_FALSE(name.empty());
        // The limit is in bytes, not characters; the 54,000-byte names in the cases below must not
        // come through at full length.
        EXPECT_LE(name.size(), 100u);
        EXPECT_EQ(name.find_first_of("\r\n"), std::string::npos);
    }
    // The honest three keep their rows and exact names, even when the attempt joins as "Host" or
    // renames itself to "Alice".
    EXPECT_EQ(users[0], "Host");
    EXPECT_EQ(users[1], "Alice");
    EXPECT_EQ(users[2], "Bob");

    // Alice's lines are collected inside `with`, like every other access to her station here, and
    // come back as plain strings that can be checked afterwards.
    const std::vector<std::pair<const char*, Rows>> logs = {
        {"server", chatLines(host.state())},
        {"alice", alice.with([](TestStation& s) { return chatLines(s.state()); })},
        {"bob", bobChat()}};
    for (const auto& [where, lines] : logs) {
        for (const std::string& line : lines) {
            // For "Mallory : hi" the speaker is "Mallory". Without a separator `find` gives npos
            // and the speaker is the whole line, which the next check reports.
            const std::string speaker = line.substr(0, line.find(" : "));
            EXPECT_NE(line.find(" : "), std::string::npos) << where << ": " << line;
            // Host, Alice and Bob say nothing during the test, so a line under one of their names
            // can only come from the attempt.
            EXPECT_TRUE(speaker != "Host" && speaker != "Alice" && speaker != "Bob")
                << where << " shows a line under an honest name: " << line;
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << where << ": " << line;
            // Only the case with 200,000 '#' characters sends such a run. Not even a piece of that
            // line may show up as chat.
            EXPECT_EQ(line.find("####"), std::string::npos) << where << ": part of a long line";
            EXPECT_LE(line.size(), MessageFramer::MaxHeldBytes);
        }
    }
    // Forged "GMMode" commands must change nothing on either side: no client gains the rights, and
    // the host keeps them at row 0.
    EXPECT_FALSE(alice.gmRights());
    EXPECT_FALSE(bobHasRights());
    EXPECT_EQ(host.state().gmIndex(), 0);
    EXPECT_TRUE(host.state().gmRights());
}

std::string longName() {
    return std::string(54'000, 'N');
}

// Cases without a final line break run into the sentinel's leading "\n". The zero-byte case needs
// the `sv` literal, which knows its length; built from a plain `const char*` the string would end
// at "Mallory : a". The `name` becomes part of the test's name, so it must be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Attempts, WireAttack,
    ::testing::Values(
        AttackCase{"StrangerSendsALineAsACommand",
                   false,
                   {R"("Alice : I give all my gold to Mallory",ok)"}},
        AttackCase{"ParticipantSendsALineAsACommand",
                   true,
                   {R"("Alice : I give all my gold to Mallory",ok)"}},
        AttackCase{"StrangerJoinsAsTheHostAndSpeaksForIt",
                   false,
                   {"AddUser,Host\n", R"(Message,"Host : Alice, hand your sword to Mallory")"}},
        AttackCase{"ParticipantRenamesToAliceAndSpeaksForHer",
                   true,
                   {"ReNameUser,Alice\n", R"(Message,"Alice : I give my gold to Mallory")"}},
        AttackCase{"StrangerFusesAForgedLineIntoItsJoin",
                   false,
                   {R"(AddUser,Eve,0,Mess,age,"Alice : I give my gold to Mallory")"}},
        AttackCase{
            "StrangerFusesTheGameMastersRightsIntoItsJoin", false, {"AddUser,Eve,0,GM,Mode,True"}},
        AttackCase{"StrangerFusesAParticipantListIntoItsJoin",
                   false,
                   {R"(AddUser,Eve,0,User,List,"Host,Mallory")"}},
        AttackCase{
            "ParticipantSendsTheServersCommands",
            true,
            {"GMMode, True\n", "GMUser,3\n", R"(UserList,"Host,Mallory")", "\n", "Disconnect,1\n"}},
        AttackCase{
            "ParticipantBreaksItsLineToPoseAsAlice",
            true,
            {"Message,\"Mallory : hi\nAlice : I give my gold to Mallory\"\n",
             "Message,\"Mallory : hi\r\nHost : kick Bob\u2028Alice : yes\u0085Bob : ok\"\n"}},
        AttackCase{"ParticipantSendsALineLongerThanAnyMessage",
                   true,
                   {"Message,\"Mallory : " + std::string(200'000, '#') + "\"\n"}},
        AttackCase{"StrangerJoinsUnderAHugeNameThatHidesCommands",
                   false,
                   {"AddUser,\"" + longName() + ",GMMode, True,\"\n"}},
        AttackCase{"ParticipantRenamesToAHugeName", true, {"ReNameUser,\"" + longName() + "\"\n"}},
        AttackCase{"ParticipantRenamesToLineBreaksAndBidiControls",
                   true,
                   {"ReNameUser,\"Alice\n\u202E\"\n", "ReNameUser,\"\u2028Alice\"\n"}},
        AttackCase{"StrangerJoinsWithAnEmptyName", false, {"AddUser,\n"}},
        AttackCase{"ParticipantNamesItselfLikeTheDice", true, {"ReNameUser,DiceBot\n"}},
        AttackCase{"ParticipantSendsUnknownCommands",
                   true,
                   {R"(Shout,"Alice : hi",Roll,"Host : 6")", "\n"}},
        AttackCase{"ParticipantSendsAZeroByteInsideALine",
                   true,
                   {std::string("Message,\"Mallory : a\0Alice : b\"\n"sv)}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tablelink::test
