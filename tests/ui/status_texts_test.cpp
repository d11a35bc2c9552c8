/*
 * Pins the wording and order of the status and mode texts, together with the pause between sends,
 * whose count is 100.
 */
#include "core/wire/paced_output.h"
#include "ui/status_texts.h"

#include <gtest/gtest.h>

namespace tablelink {
namespace {

TEST(StationState, ConstantsHoldTheShownTexts) {
    EXPECT_EQ(kStatusTexts[0], "Disconnect");
    EXPECT_EQ(kStatusTexts[1], "Client Mode");
    EXPECT_EQ(kStatusTexts[2], "Server Mode");
    EXPECT_EQ(kModeTexts[0], "Player Mode");
    EXPECT_EQ(kModeTexts[1], "GameMaster Mode");
    EXPECT_EQ(kSendPause.count(), 100);
}

} // namespace
} // namespace tablelink
