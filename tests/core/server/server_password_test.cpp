// A table with a password: a seat proves it knows the password with an HMAC of its own nonce;
// until then nothing of the table reaches it and nothing it sends is taken. The game master's
// password makes the seat that proves it the game master.
#include "core/base/password_texts.h"
#include "core/wire/closed_message.h"
#include "core/wire/message.h"
#include "core/wire/message_framer.h"
#include "core/wire/password_proof.h"
#include "core/wire/tablelink_message.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using namespace std::chrono_literals;
using Rows = std::vector<std::string>;

const std::string kHello = encodeTablelinkMessage("hello", {"1", "history", "resume"});

// Every message the server wrote to `connection`, in order.
std::vector<FramedMessage> received(const fakes::FakeConnection& connection) {
    MessageFramer framer(MessageFramer::Commands::Any);
    std::vector<FramedMessage> messages = framer.take(connection.written()).messages;
    for (FramedMessage& last : framer.finish().messages)
        messages.push_back(std::move(last));
    return messages;
}

std::vector<TablelinkMessage> tablelinkReceived(const fakes::FakeConnection& connection) {
    std::vector<TablelinkMessage> found;
    for (const FramedMessage& message : received(connection)) {
        if (message.command == "Tablelink")
            found.push_back(*decodeTablelinkMessage(message.argument));
    }
    return found;
}

std::vector<std::string> verbsReceived(const fakes::FakeConnection& connection) {
    std::vector<std::string> verbs;
    for (const TablelinkMessage& message : tablelinkReceived(connection))
        verbs.push_back(message.verb);
    return verbs;
}

// The nonce of the latest challenge to `connection`; empty for none.
std::string nonceOf(const fakes::FakeConnection& connection) {
    std::string nonce;
    for (const TablelinkMessage& message : tablelinkReceived(connection)) {
        if (message.verb == "challenge")
            nonce = message.field(0);
    }
    return nonce;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

class PasswordTable : public testing::Test, protected fakes::StationRig {
protected:
    void serve(TablePasswords passwords) {
        station.setOwnUserName("GM");
        station.setServerPasswords(std::move(passwords));
        station.openServer(2000);
    }
    // A tablelink station as it arrives: its AddUser, then its hello once it read the cue.
    fakes::FakeConnection& arrive(std::string label, std::string_view name,
                                  std::string address = "203.0.113.7") {
        fakes::FakeConnection& connection = server.accept(std::move(label), std::move(address));
        server.deliver(connection, encodeClosedMessage("AddUser", name));
        server.deliver(connection, kHello);
        return connection;
    }
    std::string proofMessage(std::string_view table, std::string_view gm = {}) {
        return encodeTablelinkMessage("answer", {std::string(table), std::string(gm)});
    }
    std::string proofFor(const fakes::FakeConnection& connection, std::string_view password,
                         PasswordKind kind = PasswordKind::Table) {
        return passwordProof(hmac, password, kind, nonceOf(connection));
    }
    // Arrives and proves `password`; the bytes of its proof.
    std::string arriveAndProve(fakes::FakeConnection*& connection, std::string label,
                               std::string_view name, std::string_view password,
                               std::string address = "203.0.113.7") {
        connection = &arrive(std::move(label), name, std::move(address));
        std::string proof = proofMessage(proofFor(*connection, password));
        server.deliver(*connection, proof);
        return proof;
    }
};

enum class Answer { Right, Wrong, Replayed };

struct DoorCase {
    const char* name;
    Answer answer;
    bool joins;
};

void PrintTo(const DoorCase& c, std::ostream* os) {
    *os << c.name;
}

class PasswordDoor : public PasswordTable, public testing::WithParamInterface<DoorCase> {};

TEST_P(PasswordDoor, OnlyTheRightAnswerToTheSeatsOwnNonceJoins) {
    serve({"sesame", ""});
    // Another seat's right answer, seen on the wire, is what a replay sends.
    fakes::FakeConnection* first = nullptr;
    const std::string seen = arriveAndProve(first, "first", "Alice", "sesame");
    ASSERT_EQ(userList(), (Rows{"GM", "Alice"}));

    fakes::FakeConnection& bob = arrive("bob", "Bob");
    const std::string nonce = nonceOf(bob);
    ASSERT_EQ(nonce.size(), 32u) << "128 bits in hex";
    EXPECT_NE(nonce, nonceOf(*first));
    switch (GetParam().answer) {
    case Answer::Right:
        server.deliver(bob, proofMessage(proofFor(bob, "sesame")));
        break;
    case Answer::Wrong:
        server.deliver(bob, proofMessage(proofFor(bob, "open sesame")));
        break;
    case Answer::Replayed:
        server.deliver(bob, seen);
        break;
    }
    timer.advance(kSendPause);

    EXPECT_EQ(contains(userList(), "Bob"), GetParam().joins);
    EXPECT_EQ(contains(verbsReceived(bob), "answer-refused"), !GetParam().joins);
    EXPECT_EQ(bob.closeAsked(), !GetParam().joins);
    // The serving station's log names the address of a wrong answer, never the answer.
    const Rows refusedNotice{wrongPasswordFromNotice("203.0.113.7")};
    EXPECT_EQ(state().chatLog(), GetParam().joins ? Rows{} : refusedNotice);
    // The first seat's own answer, sent again, proves nothing more and harms nothing.
    server.deliver(*first, seen);
    EXPECT_FALSE(first->closeAsked());
}

INSTANTIATE_TEST_SUITE_P(Answers, PasswordDoor,
                         testing::Values(DoorCase{"Right", Answer::Right, true},
                                         DoorCase{"Wrong", Answer::Wrong, false},
                                         DoorCase{"Replayed", Answer::Replayed, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasswordTable, NothingOfTheTableReachesASeatThatHasNotProved) {
    serve({"sesame", ""});
    fakes::FakeConnection* alice = nullptr;
    arriveAndProve(alice, "alice", "Alice", "sesame");
    // An unmodified station joins and speaks at once; a tablelink one says hello but cannot prove.
    fakes::FakeConnection& old = server.accept("old", "198.51.100.2");
    server.deliver(old, "AddUser,\"Old\"");
    server.deliver(old, "Message,\"Old : let me in\"");
    fakes::FakeConnection& eve = arrive("eve", "Eve", "198.51.100.3");
    server.deliver(eve, encodeClosedMessage("Message", "Eve : hello?"));
    server.deliver(eve, encodeClosedMessage("ReNameUser", "Eve2"));

    // The table goes on: a line, a roll, a setting, a pick of the game master.
    server.deliver(*alice, encodeClosedMessage("Message", "Alice : 2D6"));
    station.sendChatLine("/tabs Main,Side");
    station.pickGameMaster(1);
    timer.advance(kSendPause);

    EXPECT_EQ(userList(), (Rows{"GM", "Alice"}));
    const Rows log = state().chatLog();
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("Old") != std::string::npos || line.find("Eve") != std::string::npos;
    })) << log.back();
    // The unmodified station has its one line and nothing else; the tablelink one also the
    // exchange of the door.
    const std::string cue = encodeClosedMessage("Message", kProtectedTableLine);
    EXPECT_EQ(old.written(), cue);
    for (const FramedMessage& message : received(eve)) {
        const bool door = message.command == "Tablelink" ||
                          (message.command == "Message" && message.argument == kProtectedTableLine);
        EXPECT_TRUE(door) << message.command << " " << message.argument;
    }
    EXPECT_EQ(verbsReceived(eve), (Rows{"hello", "challenge"}));

    // Neither holds its seat for good: closed once the wait for a proof is over, told nothing.
    EXPECT_FALSE(old.closeAsked());
    timer.advance(ServerLimits{}.proofTimeout);
    EXPECT_TRUE(old.closeAsked());
    EXPECT_TRUE(eve.closeAsked());
    EXPECT_EQ(old.written(), cue);
    EXPECT_FALSE(alice->closeAsked());
}

TEST_F(PasswordTable, AnAddressGetsFiveWrongTriesAMinuteThenWaits) {
    serve({"sesame", ""});
    // An IPv6 /64 is one address, as the other limits count it.
    const auto wrongTry = [&](std::string label, std::string address) -> fakes::FakeConnection& {
        fakes::FakeConnection& seat = arrive(std::move(label), "Mallory", std::move(address));
        server.deliver(seat, proofMessage(proofFor(seat, "guess")));
        return seat;
    };
    for (int i = 1; i <= 5; ++i) {
        fakes::FakeConnection& seat =
            wrongTry("try" + std::to_string(i), "2001:db8::" + std::to_string(i));
        EXPECT_EQ(verbsReceived(seat), (Rows{"hello", "challenge", "answer-refused"})) << i;
        timer.advance(1s);
    }

    // The sixth is refused unchecked, the right password too, with the time to wait.
    fakes::FakeConnection* sixth = nullptr;
    arriveAndProve(sixth, "sixth", "Mallory", "sesame", "2001:db8::99");
    const std::vector<TablelinkMessage> answers = tablelinkReceived(*sixth);
    ASSERT_EQ(answers.back().verb, "answer-wait");
    EXPECT_EQ(answers.back().field(0), "table");
    EXPECT_EQ(answers.back().field(1), "55") << "the first wrong try leaves the minute then";
    EXPECT_TRUE(sixth->closeAsked());
    EXPECT_FALSE(contains(userList(), "Mallory"));

    // Another address is not held up, and this one may try again once the minute is past.
    fakes::FakeConnection* other = nullptr;
    arriveAndProve(other, "other", "Olive", "sesame", "2001:db8:1::1");
    EXPECT_TRUE(contains(userList(), "Olive"));
    timer.advance(55s);
    fakes::FakeConnection* later = nullptr;
    arriveAndProve(later, "later", "Mallory", "sesame", "2001:db8::7");
    EXPECT_TRUE(contains(userList(), "Mallory"));
}

TEST_F(PasswordTable, AResumeTokenIsTakenOnlyAfterTheProof) {
    serve({"sesame", ""});
    fakes::FakeConnection* before = nullptr;
    arriveAndProve(before, "before", "Alice", "sesame");
    timer.advance(kSendPause);
    std::string token;
    for (const TablelinkMessage& message : tablelinkReceived(*before)) {
        if (message.verb == "token")
            token = message.field(0);
    }
    ASSERT_FALSE(token.empty());
    server.closeConnection(*before);
    fakes::FakeConnection& other = arrive("other", "Bob");
    server.deliver(other, proofMessage(proofFor(other, "sesame")));
    timer.advance(kSendPause);
    ASSERT_EQ(userList(), (Rows{"GM", "Bob"}));

    // The token alone proves nothing: the seat waits for its proof as any other.
    fakes::FakeConnection& back = server.accept("back", "203.0.113.7");
    server.deliver(back, encodeClosedMessage("AddUser", "Alice"));
    server.deliver(back, encodeTablelinkMessage("resume", {token}));
    server.deliver(back, kHello);
    timer.advance(kSendPause);
    EXPECT_EQ(userList(), (Rows{"GM", "Bob"}));
    EXPECT_EQ(verbsReceived(back), (Rows{"hello", "challenge"}));

    server.deliver(back, proofMessage(proofFor(back, "sesame")));
    timer.advance(kSendPause);
    EXPECT_EQ(userList(), (Rows{"GM", "Bob", "Alice"}));
    EXPECT_TRUE(contains(verbsReceived(back), "missed-end")) << "taken back as the seat it was";
    // Its held join was taken with the token: it joined under its name, never under another.
    for (const FramedMessage& message : received(other))
        EXPECT_EQ(message.argument.find("(2)"), std::string::npos) << message.argument;
}

TEST_F(PasswordTable, TheGameMastersPasswordMakesTheSeatTheGameMaster) {
    serve({"", "master"});
    fakes::FakeConnection& pat = arrive("pat", "Pat");
    fakes::FakeConnection& gina = arrive("gina", "Gina");
    ASSERT_EQ(userList(), (Rows{"GM", "Pat", "Gina"})) << "an open table takes everyone";
    const std::vector<TablelinkMessage> hello = tablelinkReceived(gina);
    ASSERT_GE(hello.size(), 1u);
    EXPECT_TRUE(contains(hello[0].fields, "gm-password"));

    // A wrong password leaves Pat a player, counted, and challenged again for a later try.
    server.deliver(pat, proofMessage("", proofFor(pat, "guess", PasswordKind::GameMaster)));
    EXPECT_EQ(state().gmIndex(), 0);
    EXPECT_EQ(verbsReceived(pat).back(), "challenge");
    EXPECT_TRUE(contains(verbsReceived(pat), "answer-refused"));
    EXPECT_EQ(state().chatLog(), Rows{wrongGmPasswordFromNotice("203.0.113.7")});

    server.deliver(gina, proofMessage("", proofFor(gina, "master", PasswordKind::GameMaster)));
    timer.advance(kSendPause);
    EXPECT_EQ(state().gmIndex(), 2);
    EXPECT_FALSE(state().gmRights()) << "the serving station's own row gives way";
    EXPECT_TRUE(contains(verbsReceived(gina), "gm-accepted"));
    // Every station hears of it as of any pick, an unmodified one included.
    EXPECT_NE(pat.written().find(encodeClosedMessage("GMUser", "2")), std::string::npos);
    EXPECT_NE(gina.written().find(kGmModeTrueRaw), std::string::npos);
}

TEST_F(PasswordTable, BothPasswordsInOneProofJoinAsTheGameMaster) {
    serve({"sesame", "master"});
    fakes::FakeConnection& gina = arrive("gina", "Gina");
    const std::vector<TablelinkMessage> messages = tablelinkReceived(gina);
    ASSERT_EQ(messages.back().verb, "challenge");
    EXPECT_EQ(messages.back().fields, (Rows{nonceOf(gina), "table", "gm"}));
    server.deliver(gina, proofMessage(proofFor(gina, "sesame"),
                                      proofFor(gina, "master", PasswordKind::GameMaster)));
    timer.advance(kSendPause);
    EXPECT_EQ(userList(), (Rows{"GM", "Gina"}));
    EXPECT_EQ(state().gmIndex(), 1);
}

} // namespace
} // namespace tablelink
