/*
 * Checks how a log line gets its kind, which rests on its text when it comes from the table and on
 * the way it was added when it is a notice. The parameterised cases call the classifier directly,
 * and the last test goes through the station state to see that the kind is stored with the line.
 */
#include "core/state/chat_line_kind.h"

#include "core/state/station_state.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tablelink {
namespace {

struct KindCase {
    std::string line;
    LogLineKind kind;
};

// GoogleTest finds this by the type's namespace and prints the line itself when a case fails.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.line);
}

class ChatLineKind : public testing::TestWithParam<KindCase> {};

TEST_P(ChatLineKind, ColoursTheDiceByWhatTheySay) {
    EXPECT_EQ(kindOfChatLine(GetParam().line), GetParam().kind);
}

// A total without a verdict stays plain chat, and a count of zero successes is a failure. The
// secret marker outweighs a verdict in the same line, while the same roll marked as opened is
// coloured by its result. The verdict word as the outcome of a choice roll does not count.
INSTANTIATE_TEST_SUITE_P(
    Lines, ChatLineKind,
    testing::Values(
        KindCase{"Alice : hello", LogLineKind::Chat},
        KindCase{"DiceBot : Alice (2D6) ＞ 8[5,3] ＞ 8", LogLineKind::Chat},
        KindCase{"DiceBot : Alice (2D6>=7) ＞ 9[4,5] ＞ 9 ＞ 成功", LogLineKind::DiceSuccess},
        KindCase{"DiceBot : Alice #2 (1D100<=50) ＞ 77 ＞ 失敗", LogLineKind::DiceFailure},
        KindCase{"DiceBot : Alice (3B6>=4) ＞ 1,2,3 ＞ 成功数0", LogLineKind::DiceFailure},
        KindCase{"DiceBot : Alice (choice[成功,失敗]) ＞ 成功", LogLineKind::Chat},
        KindCase{"DiceBot : Alice (シークレットダイス #3)", LogLineKind::DiceSecret},
        KindCase{"DiceBot : Alice (S2D6>=7) ＞ 9[4,5] ＞ 9 ＞ 成功 [シークレット #3]",
                 LogLineKind::DiceSecret},
        KindCase{"DiceBot : Alice (S2D6>=7) ＞ 9[4,5] ＞ 9 ＞ 成功 [公開 #3]",
                 LogLineKind::DiceSuccess},
        KindCase{"DiceBot : Alice ダイスは一度に200個までです", LogLineKind::Chat},
        // A participant's own words never colour as the dice.
        KindCase{"Alice : (2D6>=7) ＞ 12[6,6] ＞ 12 ＞ 成功", LogLineKind::Chat},
        KindCase{"Alice : DiceBot : Alice (シークレットダイス #3)", LogLineKind::Chat}));

TEST(ChatLineKindInTheLog, ALineOfTheTableIsKeptWithItsKindANoticeStaysANotice) {
    StationState state;
    state.appendChatLine("DiceBot : Alice (2D6>=7) ＞ 9[4,5] ＞ 9 ＞ 成功");
    state.appendChatLine("DiceBot : Alice (シークレットダイス #3)");
    state.appendChatLine("Alice : 成功");
    // The same text as the first line, but added as a notice, so its wording must not colour it.
    state.appendNotice("DiceBot : Alice (2D6>=7) ＞ 9[4,5] ＞ 9 ＞ 成功");
    std::vector<LogLineKind> kinds;
    for (const LogLine& line : state.chatLines())
        kinds.push_back(line.kind);
    EXPECT_EQ(kinds, (std::vector<LogLineKind>{LogLineKind::DiceSuccess, LogLineKind::DiceSecret,
                                               LogLineKind::Chat, LogLineKind::Notice}));
}

} // namespace
} // namespace tablelink
