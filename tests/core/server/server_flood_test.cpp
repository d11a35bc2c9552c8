// The server under a flood: joins that hold only the output they pace, and the limits on each
// connection, each told to the offender before it applies.
#include "core/dice/game_systems.h"
#include "core/server/server_notices.h"
#include "core/wire/closed_message.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;
using namespace std::chrono_literals;

std::string closed(std::string_view command, std::string_view argument) {
    return encodeClosedMessage(command, argument);
}
std::string notice(std::string_view text) {
    return closed("Message", serverNoticeLine(text));
}
std::size_t count(const fakes::FakeConnection& c, const std::string& bytes) {
    std::size_t n = 0;
    for (const std::string& write : c.writes()) {
        for (std::size_t at = write.find(bytes); at != std::string::npos;
             at = write.find(bytes, at + bytes.size()))
            ++n;
    }
    return n;
}

// A server "GM" with Alice on connection 7, under the limits each test sets.
class ServerFlood : public testing::Test, protected fakes::StationRig {
protected:
    void serve(const ServerLimits& limits = {}) {
        station.setServerLimits(limits);
        station.setOwnUserName("GM");
        station.openServer(2000);
        alice = &join("7", "Alice");
    }
    fakes::FakeConnection* alice = nullptr;
};

TEST_F(ServerFlood, AJoinPausesOnlyTheOutputsItWroteToWhileTheServerGoesOn) {
    serve();
    fakes::FakeConnection& bob = server.accept("8");
    server.deliver(bob, closed("AddUser", "Bob"));
    fakes::FakeConnection& late = server.accept("9"); // after the list: nothing to wait for
    station.sendChatLine("hello");
    const std::string list = closed("UserList", "GM,Alice,Bob");
    const std::string gm = closed("GMUser", "0");
    const std::string line = closed("Message", "GM : hello");
    EXPECT_EQ(timeline.events, (Rows{"7 <- " + list, "8 <- " + list, "9 <- " + line}));
    letPausesEnd();
    EXPECT_EQ(alice->writes().back(), gm + line);
    EXPECT_EQ(bob.writes().back(), gm + line);
    EXPECT_EQ(late.writes(), Rows{line});
}

// Bob's index is decided before Carol's list and superseded while Alice's output waits: she gets
// both lists, a pause apart, and the index once, after the list it names a row of.
TEST_F(ServerFlood, AListOrIndexSupersededWhileItWaitsIsSentOnceInItsLatestForm) {
    serve();
    const std::size_t before = alice->writes().size();
    server.deliver(server.accept("8"), closed("AddUser", "Bob"));
    server.deliver(server.accept("9"), closed("AddUser", "Carol"));
    letPausesEnd();
    letPausesEnd();
    const Rows got(alice->writes().begin() + static_cast<std::ptrdiff_t>(before),
                   alice->writes().end());
    EXPECT_EQ(got, (Rows{closed("UserList", "GM,Alice,Bob"),
                         closed("UserList", "GM,Alice,Bob,Carol"), closed("GMUser", "0")}));
}

struct RateCase {
    const char* name;
    const char* typed; // followed by the request's number
    int requests;
    int passed; // the burst allowance
    std::string_view tooFast;
    const char* system = nullptr; // the table's game system, if any
};

class ServerRate : public ServerFlood, public testing::WithParamInterface<RateCase> {};

TEST_P(ServerRate, RequestsOverTheRateAreDroppedWithOneNoticeToTheSenderAlone) {
    const RateCase& c = GetParam();
    serve();
    if (c.system)
        station.chooseGameSystem(findGameSystem(c.system));
    fakes::FakeConnection& watcher = server.accept("8");
    std::string burst;
    for (int i = 0; i < c.requests; ++i)
        burst += closed("Message", "Alice : " + std::string(c.typed) + std::to_string(i));
    server.deliver(*alice, burst);
    EXPECT_EQ(count(watcher, "Alice : "), static_cast<std::size_t>(c.passed));
    const std::string tooFast = notice(c.tooFast);
    EXPECT_EQ(count(*alice, tooFast), 1u);
    EXPECT_EQ(count(watcher, tooFast), 0u);
    // Reading rests a moment after each drop, so that the flood waits at the sender.
    EXPECT_EQ(alice->holds().size(), static_cast<std::size_t>(c.requests - c.passed));
    EXPECT_TRUE(watcher.holds().empty());
    // A second later the bucket holds a second's worth again.
    timer.advance(1000ms);
    server.deliver(*alice, closed("Message", "Alice : " + std::string(c.typed) + "1"));
    EXPECT_EQ(count(watcher, "Alice : "), static_cast<std::size_t>(c.passed + 1));
}

// Rolls count among the chat lines, and on their own at 5 a second; a reveal is no roll.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ServerRate,
    testing::Values(RateCase{"ChatLines", "line ", 60, 40, serverNotice::ChatTooFast},
                    RateCase{"Rolls", "x20 200D10000 #", 30, 10, serverNotice::RollsTooFast},
                    RateCase{"RollsWithComment", "1D6 ", 30, 10, serverNotice::RollsTooFast},
                    RateCase{"ASystemsRolls", "CC<=50 ", 30, 10, serverNotice::RollsTooFast,
                             "Cthulhu"}),
    [](const auto& info) { return std::string(info.param.name); });

// Thirty renames at once: the burst's ten are applied, the last name once the rate allows, so
// that the row ends under the name the renamer's station goes by. Its lines meanwhile go under
// the row's name, and after it under the new one.
TEST_F(ServerFlood, ARenameOverTheRateIsAppliedLaterTheLatestOneOnly) {
    serve();
    fakes::FakeConnection& watcher = server.accept("8");
    std::string burst;
    for (int i = 0; i < 30; ++i)
        burst += closed("ReNameUser", "Alice" + std::to_string(i));
    server.deliverInBurst(*alice, burst);
    server.deliverInBurst(*alice, closed("Message", "Alice29 : meanwhile"));
    server.endBurst();
    EXPECT_EQ(count(watcher, "UserList,"), 10u);
    EXPECT_EQ(userList(), (Rows{"GM", "Alice9"}));
    EXPECT_EQ(count(watcher, closed("Message", "Alice9 : meanwhile")), 1u);
    EXPECT_EQ(count(*alice, notice(serverNotice::RenameTooFast)), 1u);
    timer.advance(1s);
    EXPECT_EQ(count(watcher, "UserList,"), 11u);
    EXPECT_EQ(userList(), (Rows{"GM", "Alice29"}));
    EXPECT_EQ(watcher.writes().back(), closed("UserList", "GM,Alice29"));
    server.deliver(*alice, closed("Message", "Alice29 : after"));
    EXPECT_EQ(count(watcher, closed("Message", "Alice29 : after")), 1u);
    timer.advance(10s);
    EXPECT_EQ(count(watcher, "UserList,"), 11u) << "nothing more was pending";
}

// A flood of the longest lines: 640 KiB in the first ten seconds' window, then 64 KiB a second;
// the sender hears of it once a second at most, and a bystander's line still passes.
TEST_F(ServerFlood, AConnectionSendsAtMostSixtyFourKibibytesOfChatASecond) {
    serve();
    fakes::FakeConnection& bob = server.accept("8", "192.0.2.8");
    server.deliver(bob, closed("AddUser", "Bob"));
    letPausesEnd();
    const std::string line = "Alice : " + std::string(60'000, 'x');
    std::size_t sent = 0;
    for (int i = 0; i < 200; ++i) { // 20 lines a second for ten seconds
        server.deliverInBurst(*alice, closed("Message", line));
        server.endBurst();
        timer.advance(50ms);
        sent += line.size();
    }
    const std::size_t passed = count(bob, closed("Message", line)) * line.size();
    EXPECT_LE(passed, 640u * 1024 + 10 * 64 * 1024);
    EXPECT_GE(passed, 640u * 1024);
    EXPECT_LE(count(*alice, notice(serverNotice::ChatTooLarge)), 11u);
    server.deliver(bob, closed("Message", "Bob : still here"));
    EXPECT_EQ(count(*alice, closed("Message", "Bob : still here")), 1u);
}

TEST_F(ServerFlood, WithoutLimitsAFloodPassesWhole) {
    serve(ServerLimits::off());
    fakes::FakeConnection& watcher = server.accept("8");
    std::string burst;
    for (int i = 0; i < 100; ++i)
        burst += closed("Message", "Alice : " + std::to_string(i));
    server.deliver(*alice, burst);
    EXPECT_EQ(count(watcher, "Message,"), 100u);
    timer.advance(60s);
    EXPECT_FALSE(watcher.closeAsked());
}

TEST_F(ServerFlood, AConnectionThatHasNotJoinedInTimeIsToldAndClosed) {
    serve();
    fakes::FakeConnection& idle = server.accept("8");
    timer.advance(29s);
    EXPECT_FALSE(idle.closeAsked());
    timer.advance(1s);
    EXPECT_TRUE(idle.closeAsked());
    EXPECT_EQ(idle.writes().back(), notice(joinTimeoutText(30s)));
    EXPECT_EQ(timeline.events.back(), "8 closed") << "the notice goes first";
    EXPECT_FALSE(alice->closeAsked());
    // What it sends while it closes is not read.
    server.deliver(idle, closed("AddUser", "Late"));
    EXPECT_EQ(userList(), (Rows{"GM", "Alice"}));
}

struct AdmissionCase {
    const char* name;
    std::size_t maxConnections;
    const char* address;
    int accepted; // before the refused one
    std::string_view refusal;
};

class ServerAdmission : public ServerFlood, public testing::WithParamInterface<AdmissionCase> {};

TEST_P(ServerAdmission, TheConnectionOverALimitIsToldWhyAndClosedBeforeAnythingElse) {
    const AdmissionCase& c = GetParam();
    ServerLimits limits;
    limits.maxConnections = c.maxConnections;
    serve(limits);
    for (int i = 0; i < c.accepted; ++i)
        EXPECT_FALSE(server.accept(std::to_string(20 + i), c.address).closeAsked()) << i;
    fakes::FakeConnection& refused = server.accept("99", c.address);
    EXPECT_TRUE(refused.closeAsked());
    EXPECT_EQ(refused.writes(), Rows{notice(c.refusal)});
    server.deliver(refused, closed("AddUser", "Mallory"));
    EXPECT_EQ(userList(), (Rows{"GM", "Alice"}));
}

INSTANTIATE_TEST_SUITE_P(Limits, ServerAdmission,
                         testing::Values(AdmissionCase{"TableFull", 4, "127.0.0.1", 3,
                                                       serverNotice::TableFull},
                                         AdmissionCase{"SameAddress", 500, "192.0.2.7", 16,
                                                       serverNotice::TooManyFromAddress},
                                         AdmissionCase{"SameAddressMapped", 500, "::ffff:192.0.2.7",
                                                       16, serverNotice::TooManyFromAddress}),
                         [](const auto& info) { return std::string(info.param.name); });

// Join and leave churn from loopback, 20 cycles a second for ten seconds, while Bob, from
// another address, speaks every 100 ms: at most five joins from loopback get a row, the others
// are told and closed, and each of Bob's lines comes back to him within 0.5 s of table time.
TEST_F(ServerFlood, ChurnFromOneAddressStallsNobody) {
    serve();
    fakes::FakeConnection& bob = server.accept("8", "192.0.2.8");
    server.deliver(bob, closed("AddUser", "Bob"));
    letPausesEnd();
    struct Sent {
        std::string bytes;
        std::chrono::milliseconds at;
    };
    std::vector<Sent> waiting;
    std::size_t seen = bob.writes().size();
    std::chrono::milliseconds slowest{0};
    const auto lookAtBob = [&] {
        for (; seen < bob.writes().size(); ++seen) {
            std::erase_if(waiting, [&](const Sent& sent) {
                if (bob.writes()[seen].find(sent.bytes) == std::string::npos)
                    return false;
                slowest = std::max(slowest, timer.now() - sent.at);
                return true;
            });
        }
    };
    int refused = 0;
    for (int cycle = 0; cycle < 200; ++cycle) {
        fakes::FakeConnection& churn = server.accept("c" + std::to_string(cycle));
        server.deliverInBurst(churn, closed("AddUser", "Churn"));
        server.endBurst();
        refused += churn.closeAsked() ? 1 : 0;
        server.closeConnection(churn);
        if (cycle % 2 == 0) {
            const std::string line = "Bob : " + std::to_string(cycle);
            waiting.push_back({closed("Message", line), timer.now()});
            server.deliverInBurst(bob, closed("Message", line));
            server.endBurst();
        }
        for (int step = 0; step < 5; ++step) {
            lookAtBob();
            timer.advance(10ms);
        }
    }
    timer.advance(1s);
    lookAtBob();
    EXPECT_TRUE(waiting.empty());
    EXPECT_LE(slowest, 500ms);
    EXPECT_GE(refused, 200 - 5);
    EXPECT_EQ(userList(), (Rows{"GM", "Alice", "Bob"}));
}

TEST_F(ServerFlood, LoopbackIsExemptFromTheLimitPerAddress) {
    serve();
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(server.accept(std::to_string(20 + i), "127.0.0.1").closeAsked()) << i;
}

} // namespace
} // namespace tablelink
