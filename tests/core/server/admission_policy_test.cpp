/*
 * Checks who may connect to the server, how long a connection may wait before joining, and how
 * often an address may join. A seat is reported with admit(), then join(), and at the end left(),
 * which frees its place. The policy counts seats in total and per address and tells a callback
 * when a seat has not joined in time. Time comes from a manual timer, so deadlines and the join
 * window move only when a test advances it.
 */
#include "core/server/admission_policy.h"
#include "doubles/manual_timer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using namespace std::chrono_literals;

// Sets the two connection limits and leaves the others at their defaults.
ServerLimits limitsOf(std::size_t total, std::size_t perAddress) {
    ServerLimits limits;
    limits.maxConnections = total;
    limits.maxConnectionsPerAddress = perAddress;
    return limits;
}

// `decisions` holds one expected answer for each entry of `addresses`, refused ones included.
struct AdmissionCase {
    const char* name;
    ServerLimits limits;
    std::vector<const char*> addresses; // accepted in this order, none leaving
    std::vector<Refusal> decisions;
    friend void PrintTo(const AdmissionCase& c, std::ostream* os) { *os << c.name; }
};

class Admission : public testing::TestWithParam<AdmissionCase> {};

// Seats are numbered from 1 and the timer is never advanced, so no join deadline can interfere
// with the decisions.
TEST_P(Admission, DecidesEachAcceptedConnection) {
    fakes::ManualTimer timer;
    AdmissionPolicy policy(GetParam().limits, timer, [](SeatId) {});
    std::vector<Refusal> decisions;
    SeatId seat = 0;
    for (const char* address : GetParam().addresses)
        decisions.push_back(policy.admit(++seat, address));
    EXPECT_EQ(decisions, GetParam().decisions);
}

constexpr Refusal Ok = Refusal::None;
constexpr Refusal Full = Refusal::TableFull;
constexpr Refusal SameAddress = Refusal::TooManyFromAddress;

INSTANTIATE_TEST_SUITE_P(
    AdmissionPolicy, Admission,
    testing::Values(
        AdmissionCase{"PerAddressInEveryForm",
                      limitsOf(10, 2),
                      {"10.0.0.1", "10.0.0.1", "::ffff:10.0.0.1", "10.0.0.2"},
                      {Ok, Ok, SameAddress, Ok}},
        AdmissionCase{"AnIpv6Slash64IsOneAddress",
                      limitsOf(10, 2),
                      {"2001:db8::1", "2001:db8::ffff:2", "2001:db8::3", "2001:db8:0:1::1",
                       "fe80::1", "fe80::2", "fe80::3"},
                      {Ok, Ok, SameAddress, Ok, Ok, Ok, Ok}},
        AdmissionCase{"LoopbackIsExemptFromTheAddressLimit",
                      limitsOf(10, 1),
                      {"127.0.0.1", "127.0.0.1", "::1", "::1", "127.0.0.2", "::ffff:127.0.0.1"},
                      {Ok, Ok, Ok, Ok, Ok, Ok}},
        AdmissionCase{"LoopbackCountsTowardsTheTotal",
                      limitsOf(2, 16),
                      {"127.0.0.1", "10.0.0.1", "127.0.0.1"},
                      {Ok, Ok, Full}},
        AdmissionCase{"AFullTableIsSaidFirst",
                      limitsOf(2, 1),
                      {"10.0.0.1", "10.0.0.2", "10.0.0.1"},
                      {Ok, Ok, Full}},
        AdmissionCase{"RefusedConnectionsDoNotCount",
                      limitsOf(10, 1),
                      {"10.0.0.1", "10.0.0.1", "10.0.0.1", "10.0.0.2"},
                      {Ok, SameAddress, SameAddress, Ok}},
        AdmissionCase{"Off", ServerLimits::off(), std::vector<const char*>(40, "10.0.0.1"),
                      std::vector<Refusal>(40, Ok)}),
    [](const auto& info) { return std::string(info.param.name); });

// The policy schedules on `timer` and its callback writes to `timedOut`, so both are declared
// before it and outlive it.
class AdmissionPolicyTest : public testing::Test {
protected:
    fakes::ManualTimer timer;
    std::vector<SeatId> timedOut;
    AdmissionPolicy policy{ServerLimits{}, timer,
                           [this](SeatId seat) { timedOut.push_back(seat); }};
};

TEST_F(AdmissionPolicyTest, DefaultsAreFiveHundredInAllAndSixteenPerAddress) {
    // Seats 100 to 115 use up the address's 16 places, so 116 is refused. When 103 leaves, one
    // place is free and 117 gets it.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(policy.admit(100 + i, "192.168.1.5"), Refusal::None);
    EXPECT_EQ(policy.admit(116, "192.168.1.5"), Refusal::TooManyFromAddress);
    policy.left(103);
    EXPECT_EQ(policy.admit(117, "192.168.1.5"), Refusal::None);
    EXPECT_EQ(policy.connectionsFrom("192.168.1.5"), 16u);

    // 484 loopback seats on top of the 16 make 500. Loopback is used because it has no limit per
    // address.
    for (int i = 16; i < 500; ++i)
        ASSERT_EQ(policy.admit(1000 + i, "127.0.0.1"), Refusal::None);
    EXPECT_EQ(policy.connectionCount(), 500u);
    EXPECT_EQ(policy.admit(2000, "10.1.1.1"), Refusal::TableFull);
    // Seat 1100 is one of the loopback seats from the loop. Seat 2000 can be tried again under the
    // same number because its refusal recorded nothing.
    policy.left(1100);
    EXPECT_EQ(policy.admit(2000, "10.1.1.1"), Refusal::None);
}

TEST_F(AdmissionPolicyTest, AConnectionThatHasNotJoinedInThirtySecondsIsToldOnce) {
    // Seat 5 is due at 30 s; the seats admitted at 10 s are due at 40 s. Of those, 6 joins and 7
    // leaves, which ends their deadlines.
    policy.admit(5, "10.0.0.1");
    timer.advance(10s);
    policy.admit(6, "10.0.0.2");
    policy.admit(7, "10.0.0.3");
    policy.admit(8, "10.0.0.3");
    policy.join(6);
    policy.left(7);
    EXPECT_EQ(policy.admit(9, "10.0.0.3"), Refusal::None);

    // Brings the time to 29.999 s, one millisecond before the deadline of seat 5.
    timer.advance(20s - 1ms);
    EXPECT_TRUE(timedOut.empty());
    timer.advance(1ms);
    EXPECT_EQ(timedOut, (std::vector<SeatId>{5}));
    timer.advance(1min);
    // At 90 s seats 8 and 9 have been told as well, and 5 has not been told again.
    EXPECT_EQ(timedOut, (std::vector<SeatId>{5, 8, 9}));
    EXPECT_EQ(policy.connectionCount(), 4u); // counted until the server has closed them
}

// Join and leave churn from one address (an IPv6 /64), loopback included, gets five joins per ten
// seconds;
// the other addresses join as before, and a refused join does not count.
TEST_F(AdmissionPolicyTest, AnAddressJoinsAtMostFiveTimesInTenSeconds) {
    SeatId seat = 0;
    // Connects, joins and leaves in one go, so no seat remains and the connection limits play no
    // part. What is measured is the record of joins, which has to outlast left().
    const auto churn = [&](const char* address) {
        const SeatId h = ++seat;
        policy.admit(h, address);
        const Refusal refusal = policy.join(h);
        policy.left(h);
        return refusal;
    };
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(churn("127.0.0.1"), Refusal::None) << i;
        timer.advance(100ms);
    }
    // The five joins fell at 0, 100, 200, 300 and 400 ms, and it is now 500 ms. Loopback has no
    // exemption here, and its IPv6 form shares the same count.
    EXPECT_EQ(churn("127.0.0.1"), Refusal::JoinsTooFast);
    EXPECT_EQ(churn("::ffff:127.0.0.1"), Refusal::JoinsTooFast);
    EXPECT_EQ(churn("127.0.0.2"), Refusal::None);
    EXPECT_EQ(churn("10.0.0.1"), Refusal::None);
    for (const char* address :
         {"2001:db8::1", "2001:db8::2", "2001:db8::3", "2001:db8::4", "2001:db8::5"})
        ASSERT_EQ(churn(address), Refusal::None) << address;
    EXPECT_EQ(churn("2001:db8::6"), Refusal::JoinsTooFast) << "one /64 joins as one address";
    EXPECT_EQ(churn("2001:db8:0:1::1"), Refusal::None);
    // Reaches 10.0 s, where the join at 0 ms drops out and those from 100 to 400 ms still count.
    // One more fits and makes five again. Had the refused attempts at 500 ms counted, there would
    // be no room.
    timer.advance(10s - 500ms);
    EXPECT_EQ(churn("127.0.0.1"), Refusal::None); // the first join's time has passed
    EXPECT_EQ(churn("127.0.0.1"), Refusal::JoinsTooFast);

    // With the limits off, 40 joins from one address at the same instant pass. This policy has its
    // own record of seats, so the numbers may start again at 1.
    ServerLimits off = ServerLimits::off();
    AdmissionPolicy unlimited(off, timer, [](SeatId) {});
    for (SeatId i = 1; i <= 40; ++i) {
        unlimited.admit(i, "127.0.0.1");
        ASSERT_EQ(unlimited.join(i), Refusal::None);
        unlimited.left(i);
    }
}

TEST(AdmissionPolicy, EndingThePolicyCancelsItsDeadlines) {
    fakes::ManualTimer timer;
    {
        // The inner scope destroys the policy while seat 5 still has a deadline. A call left in
        // the timer would later run into a policy that no longer exists.
        AdmissionPolicy policy(ServerLimits{}, timer, [](SeatId) { FAIL(); });
        policy.admit(5, "10.0.0.1");
    }
    EXPECT_EQ(timer.pendingCount(), 0u);
    ServerLimits noTimeout;
    // Zero means no deadline at all, not one that is due at once: admit() schedules nothing.
    noTimeout.joinTimeout = 0ms;
    AdmissionPolicy policy(noTimeout, timer, [](SeatId) { FAIL(); });
    policy.admit(5, "10.0.0.1");
    EXPECT_EQ(timer.pendingCount(), 0u);
}

} // namespace
} // namespace tablelink
