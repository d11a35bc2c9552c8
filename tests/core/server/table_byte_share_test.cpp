#include "core/server/table_byte_share.h"

#include <gtest/gtest.h>

namespace tablelink {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t KiB = 1024;
constexpr RateLimit Table{1024 * KiB, 1024 * KiB};

// Forty floods of 64 KiB lines, ten a second each, and one speaker of a 100-byte line a second:
// the table passes its rate and its capacity over ten seconds, and every line of the speaker
// once the floods have shown their weight (after the first window).
TEST(TableByteShare, TheHeaviestSendersAreHeldBackFirstAndTheTotalStaysWithinTheRate) {
    TableByteShare share(Table);
    std::int64_t passed = 0;
    int speakerPassed = 0;
    constexpr TableByteShare::SenderId Speaker = 1000;
    for (auto t = 0ms; t < 10s; t += 100ms) {
        for (TableByteShare::SenderId flood = 0; flood < 40; ++flood) {
            if (share.take(flood, 64 * KiB, t) == RateDecision::Allow)
                passed += 64 * KiB;
        }
        if (t.count() % 1000 == 0 && share.take(Speaker, 100, t) == RateDecision::Allow) {
            ++speakerPassed;
            passed += 100;
        }
    }
    EXPECT_LE(passed, Table.perSecond * 10 + Table.burst);
    EXPECT_GE(passed, Table.perSecond * 9);
    EXPECT_GE(speakerPassed, 9);
}

TEST(TableByteShare, ADropIsNoticedOnceASecondPerSender) {
    TableByteShare share(RateLimit{1000, 1000});
    EXPECT_EQ(share.take(1, 1000, 0ms), RateDecision::Allow);
    EXPECT_EQ(share.take(1, 1000, 0ms), RateDecision::DropAndNotify);
    EXPECT_EQ(share.take(2, 1000, 10ms), RateDecision::DropAndNotify);
    EXPECT_EQ(share.take(1, 1000, 500ms), RateDecision::DropSilently);
    EXPECT_EQ(share.take(1, 10, 1000ms), RateDecision::Allow);
}

TEST(TableByteShare, OffPassesEverything) {
    TableByteShare share(RateLimit::off());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(share.take(1, 64 * KiB, 0ms), RateDecision::Allow);
}

} // namespace
} // namespace tablelink
