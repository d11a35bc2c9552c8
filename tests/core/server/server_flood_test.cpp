// The server under a flood: joins that hold only the output they pace, and the limits on each
// connection, each told to the offender before it applies.
#include "core/server/limit_notices.h"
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
    return closed("Message", noticeLine(text));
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
    bool chat;
    int requests;
    int passed; // the burst allowance
};

class ServerRate : public ServerFlood, public testing::WithParamInterface<RateCase> {};

TEST_P(ServerRate, RequestsOverTheRateAreDroppedWithOneNoticeToTheSenderAlone) {
    const RateCase& c = GetParam();
    serve();
    fakes::FakeConnection& watcher = server.accept("8");
    std::string burst;
    for (int i = 0; i < c.requests; ++i)
        burst += c.chat ? closed("Message", "Alice : " + std::to_string(i))
                        : closed("ReNameUser", "Alice" + std::to_string(i));
    server.deliver(*alice, burst);
    const std::string kind = c.chat ? "Message," : "UserList,";
    EXPECT_EQ(count(watcher, kind), static_cast<std::size_t>(c.passed));
    const std::string tooFast = notice(c.chat ? notice::ChatTooFast : notice::RenameTooFast);
    EXPECT_EQ(count(*alice, tooFast), 1u);
    EXPECT_EQ(count(watcher, tooFast), 0u);
    // Reading rests a moment after each drop, so that the flood waits at the sender.
    EXPECT_EQ(alice->holds().size(), static_cast<std::size_t>(c.requests - c.passed));
    EXPECT_TRUE(watcher.holds().empty());
    // A second later the bucket holds a second's worth again.
    timer.advance(1000ms);
    server.deliver(*alice, c.chat ? closed("Message", "Alice : again")
                                  : closed("ReNameUser", "Alice again"));
    EXPECT_EQ(count(watcher, kind), static_cast<std::size_t>(c.passed + 1));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ServerRate,
                         testing::Values(RateCase{"ChatLines", true, 60, 40},
                                         RateCase{"Renames", false, 30, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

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

INSTANTIATE_TEST_SUITE_P(
    Limits, ServerAdmission,
    testing::Values(AdmissionCase{"TableFull", 4, "127.0.0.1", 3, notice::TableFull},
                    AdmissionCase{"SameAddress", 500, "192.0.2.7", 16, notice::TooManyFromAddress},
                    AdmissionCase{"SameAddressMapped", 500, "::ffff:192.0.2.7", 16,
                                  notice::TooManyFromAddress}),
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
