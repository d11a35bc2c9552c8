// The PlayMode action, its button and the game master screen.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include "station_rig.h"

namespace tablelink {
namespace {

using uitest::StationRig;

// The first two fields both steer the test and are expected at its end; the last two are what
// should follow from them.
struct PlayModeCase {
    bool enabled;
    bool checked;
    bool screenShown;
    const char* panel1;
};

class PlayModeStates : public ::testing::TestWithParam<PlayModeCase> {};

TEST_P(PlayModeStates, FollowFromEnabledAndChecked) {
    const PlayModeCase& c = GetParam();
    StationRig rig;
    rig.join();
    // The role is given in every case, even those that end without it: the press has to come while
    // the action is enabled. Taking the role away afterwards is how the checked but disabled state
    // comes about.
    rig.client.deliver(command::GMMode, "True");
    if (c.checked)
        rig.action("PlayMode")->trigger();
    if (!c.enabled)
        rig.client.deliver(command::GMMode, "False");
    rig.main->runUpdatePass();

    auto* button = static_cast<QToolButton*>(rig.toolButton("ToolButton4"));
    EXPECT_EQ(rig.screen->isVisible(), c.screenShown);
    EXPECT_EQ(rig.panel(1), c.panel1);
    EXPECT_EQ(button->isEnabled(), c.enabled);
    EXPECT_EQ(button->isChecked(), c.checked) << "drawn pressed while checked";
    // The request stays with the station even while the missing role keeps the screen hidden.
    EXPECT_EQ(rig.station.state().gmScreenRequested(), c.checked);
}

// The screen needs both the role and the press, while the panel text follows the role alone.
INSTANTIATE_TEST_SUITE_P(Table, PlayModeStates,
                         ::testing::Values(PlayModeCase{false, false, false, "Player Mode"},
                                           PlayModeCase{false, true, false, "Player Mode"},
                                           PlayModeCase{true, false, false, "GameMaster Mode"},
                                           PlayModeCase{true, true, true, "GameMaster Mode"}));

TEST(PlayMode, ARequestOutlivesTheRoleAndTheModeAndBringsTheScreenBack) {
    StationRig rig;
    rig.serve();
    // The guest takes place 1, so there is somebody to hand the role to; place 0 is the server's
    // own user.
    rig.server.join("Guest");
    rig.action("PlayMode")->trigger();
    rig.main->runUpdatePass();
    ASSERT_TRUE(rig.screen->isVisible());

    rig.station.pickGameMaster(1); // the role goes to the client
    rig.main->runUpdatePass();
    EXPECT_FALSE(rig.screen->isVisible());
    EXPECT_FALSE(rig.toolButton("ToolButton4")->isEnabled());
    EXPECT_TRUE(static_cast<QToolButton*>(rig.toolButton("ToolButton4"))->isChecked());
    EXPECT_EQ(rig.panel(1), "Player Mode");

    rig.station.pickGameMaster(0);
    rig.main->runUpdatePass();
    EXPECT_TRUE(rig.screen->isVisible()) << "back without a press";

    // Leaving ends the mode but not the request, so serving again shows the screen with no further
    // press.
    rig.station.leave();
    rig.main->runUpdatePass();
    EXPECT_FALSE(rig.screen->isVisible());
    rig.serve();
    rig.main->runUpdatePass();
    EXPECT_TRUE(rig.screen->isVisible());
}

// A screen left minimised is hidden with the rights; when they come back, the pass shows it where
// it can be seen, so that the first press then hides it rather than seeming to do nothing.
TEST(PlayMode, TheScreenComesBackUnminimisedWithTheRights) {
    StationRig rig;
    rig.main->show();
    rig.serve();
    rig.server.join("Guest");
    rig.action("PlayMode")->trigger();
    rig.main->runUpdatePass();
    ASSERT_TRUE(rig.screen->isVisible());
    // Set directly, as if the user had minimised the window, with the action left checked.
    rig.screen->setWindowState(Qt::WindowMinimized);

    rig.station.pickGameMaster(1);
    rig.main->runUpdatePass();
    EXPECT_FALSE(rig.screen->isVisible());
    rig.station.pickGameMaster(0);
    rig.main->runUpdatePass();
    EXPECT_TRUE(rig.screen->isVisible());
    // Asked separately because Qt counts a minimised window as visible.
    EXPECT_FALSE(rig.screen->isMinimized());
    auto* button = static_cast<QToolButton*>(rig.toolButton("ToolButton4"));
    EXPECT_TRUE(button->isChecked());

    QTest::mouseClick(button, Qt::LeftButton);
    rig.main->runUpdatePass();
    EXPECT_FALSE(rig.screen->isVisible()) << "the first press hides it";
    EXPECT_FALSE(button->isChecked());
}

TEST(PlayMode, ClosingTheScreenUnchecksAndThePressBringsItBack) {
    StationRig rig;
    rig.main->show();
    rig.serve();
    auto* button = static_cast<QToolButton*>(rig.toolButton("ToolButton4"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(rig.screen->isVisible()) << "only the update pass shows it";
    rig.main->runUpdatePass();
    ASSERT_TRUE(rig.screen->isVisible());
    // The screen opens at the size of the main window.
    EXPECT_EQ(rig.screen->geometry().size(), rig.main->size());

    // Closing takes back the request at once, without a pass. If the action stayed checked, the
    // next pass would show the screen again.
    rig.screen->close();
    EXPECT_FALSE(rig.screen->isVisible());
    EXPECT_FALSE(rig.action("PlayMode")->isChecked());
    EXPECT_FALSE(button->isChecked());
    rig.main->runUpdatePass();
    EXPECT_FALSE(rig.screen->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    rig.main->runUpdatePass();
    EXPECT_TRUE(rig.screen->isVisible());
    // The button toggles: a press while the screen is shown withdraws the request, and the pass
    // after it hides the screen.
    QTest::mouseClick(button, Qt::LeftButton);
    rig.main->runUpdatePass();
    EXPECT_FALSE(rig.screen->isVisible());
    EXPECT_FALSE(button->isChecked());
}

} // namespace
} // namespace tablelink
