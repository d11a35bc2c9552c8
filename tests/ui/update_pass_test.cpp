// When the update pass runs, and an action's own update right before it executes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include "qtnet/interface_language.h"
#include "station_rig.h"

namespace tablelink {
namespace {

using uitest::runUntilIdle;
using uitest::StationRig;

TEST(UpdatePass, RunsWhenTheEventQueueRunsEmptyWhileTheWindowShows) {
    StationRig rig;
    rig.serve();
    runUntilIdle();
    EXPECT_EQ(rig.panel(0), "Disconnect") << "a hidden window is not updated";

    // Nothing about the station changes here: showing the window is enough for the next idle
    // moment to bring the panels up to date.
    rig.main->show();
    runUntilIdle();
    EXPECT_EQ(rig.panel(0), "Server Mode");
    EXPECT_EQ(rig.panel(1), "GameMaster Mode");
    EXPECT_FALSE(rig.action("Connect")->isEnabled());
    EXPECT_TRUE(rig.action("Disconnect")->isEnabled());
}

TEST(UpdatePass, WaitsWhileAModalWindowIsOpen) {
    StationRig rig;
    rig.main->show();
    rig.serve();
    runUntilIdle();
    ASSERT_EQ(rig.panel(0), "Server Mode");

    QMessageBox box(rig.main.get());
    QString underModal;
    // Fires inside the loop of box.exec(), so the station leaves and the queue runs empty while
    // the box is open. The panel text is kept for later, and done() ends the loop, without which
    // the test would not return.
    QTimer::singleShot(0, &box, [&] {
        rig.station.leave();
        runUntilIdle();
        underModal = rig.panel(0);
        box.done(0);
    });
    box.exec();
    EXPECT_EQ(underModal, "Server Mode");
    // The pass held back by the box is made up for once it has closed.
    runUntilIdle();
    EXPECT_EQ(rig.panel(0), "Disconnect");
    EXPECT_TRUE(rig.action("Connect")->isEnabled());
}

TEST(UpdatePass, OpeningTheConnectionMenuUpdatesItsTwoItemsOnly) {
    StationRig rig;
    rig.main->show();
    rig.serve();
    auto* menu = rig.main->menuBar()->findChild<QMenu*>("Connection1");
    // popup() returns at once, and the test neither runs the event loop nor calls the pass, so
    // what changes here comes from opening the menu. The second panel therefore still shows its
    // old text.
    menu->popup(rig.main->mapToGlobal(QPoint(0, 0)));
    EXPECT_FALSE(rig.action("Connect")->isEnabled());
    EXPECT_TRUE(rig.action("Disconnect")->isEnabled());
    EXPECT_EQ(rig.panel(0), "Server Mode");
    EXPECT_EQ(rig.panel(1), "Player Mode") << "PlayModeUpdate is no part of the menu's update";
    menu->hide();
}

TEST(UpdatePass, AnActionThatItsUpdateDisablesDoesNotExecute) {
    StationRig rig;
    rig.main->show();
    runUntilIdle();
    // The station enters server mode with no pass in between: the button still offers Connect.
    rig.serve();
    ASSERT_TRUE(rig.toolButton("ToolButton1")->isEnabled());

    bool dialogShown = false;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        dialogShown = rig.dialog->isVisible();
        rig.dialog->reject();
    });
    // Guards against a hang: if the click did open the dialog, this timer would fire in the
    // dialog's own loop, note it and close it.
    closer.start(0);
    QTest::mouseClick(rig.toolButton("ToolButton1"), Qt::LeftButton);
    EXPECT_FALSE(dialogShown);
    EXPECT_FALSE(rig.action("Connect")->isEnabled());
    // The one open is the call to serve() above; the click added none.
    EXPECT_EQ(rig.server.opens(), 1);
    EXPECT_EQ(rig.client.opens(), 0);
}

TEST(UpdatePass, SettingTheValuesAlreadyInPlaceChangesNothing) {
    StationRig rig;
    rig.main->show();
    rig.serve();
    // The first pass puts the values in place and may change them; counting starts only after it.
    rig.main->runUpdatePass();
    int changes = 0;
    for (const char* name : {"Connect", "Disconnect", "PlayMode"})
        QObject::connect(rig.action(name), &QAction::changed, [&] { ++changes; });
    QLabel* panel0 = rig.main->findChild<QLabel*>("Panel0");
    const QString before = panel0->text();
    rig.main->runUpdatePass();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(panel0->text(), before);
}

// Answers the question that ending a table asks, from inside its loop; what it asked is kept.
class EndTableAnswer {
public:
    // The question holds up the caller in a loop of its own, so the answer has to come from a
    // timer that ticks there. It repeats because the moment the box opens is not known; a tick
    // that finds no message box does nothing.
    explicit EndTableAnswer(QMessageBox::StandardButton answer) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked << box->text();
                box->button(answer)->click();
            }
        });
        m_timer.start(10);
    }
    // One entry for each box answered, so comparing the whole list also shows that the question
    // came only once.
    QStringList asked;

private:
    QTimer m_timer;
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. What ended means depends on closeWindow: the window has closed, or the station has
// no mode any more.
struct EndTableCase {
    const char* name;
    bool serve;
    int guests;
    bool closeWindow; // else Disconnect
    QMessageBox::StandardButton answer;
    const char* asked; // nullptr: no question
    bool ended;
};

class EndingATable : public ::testing::TestWithParam<EndTableCase> {};

TEST_P(EndingATable, AsksOnlyWhileOthersAreAtTheServersTable) {
    const EndTableCase& c = GetParam();
    // Made before the rig, so that Japanese is in place when the windows are built and for as long
    // as they exist.
    const InterfaceLanguage japanese(QLocale(QLocale::Japanese, QLocale::Japan));
    StationRig rig;
    rig.main->show();
    if (c.serve)
        rig.serve();
    else
        rig.join();
    for (int i = 0; i < c.guests; ++i)
        rig.server.join("Guest " + std::to_string(i));
    bool closed = false;
    QObject::connect(rig.main.get(), &MainWindow::closed, [&] { closed = true; });
    rig.main->runUpdatePass();
    // Has to be running before the table is ended: with a question open, close() and trigger()
    // return only after the answer.
    EndTableAnswer answer(c.answer);
    if (c.closeWindow)
        rig.main->close();
    else
        rig.action("Disconnect")->trigger();
    EXPECT_EQ(answer.asked, c.asked ? QStringList{QString::fromUtf8(c.asked)} : QStringList{});
    if (c.closeWindow)
        EXPECT_EQ(closed, c.ended);
    else
        EXPECT_EQ(rig.station.state().mode() == StationMode::None, c.ended);
}

// The number in the question counts the guests without the server's own user. Where no question is
// expected the answer is No, so a question asked by mistake would also keep the table from ending.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndingATable,
    ::testing::Values(EndTableCase{"CloseAloneAsksNothing", true, 0, true, QMessageBox::No, nullptr,
                                   true},
                      EndTableCase{"CloseWithTwoYes", true, 2, true, QMessageBox::Yes,
                                   "2 人が参加中です。サーバーを終了しますか?", true},
                      EndTableCase{"CloseWithOneNo", true, 1, true, QMessageBox::No,
                                   "1 人が参加中です。サーバーを終了しますか?", false},
                      EndTableCase{"DisconnectWithOneNo", true, 1, false, QMessageBox::No,
                                   "1 人が参加中です。サーバーを終了しますか?", false},
                      EndTableCase{"DisconnectWithOneYes", true, 1, false, QMessageBox::Yes,
                                   "1 人が参加中です。サーバーを終了しますか?", true},
                      EndTableCase{"ClientQuitsWithoutAQuestion", false, 0, true, QMessageBox::No,
                                   nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusPanels, AClientTryingAgainShowsItAndDisconnectStopsIt) {
    uitest::StationRig rig;
    rig.station.setReconnect(true);
    rig.join();
    // The connection drops without the user asking for it. With reconnecting on, this shows in the
    // panel and raises no alert.
    rig.client.raiseDisconnect();
    rig.main->runUpdatePass();
    EXPECT_EQ(rig.panel(0), QStringLiteral("Reconnecting…"));
    // Disconnect has to be offered although nothing is connected, as it is the way to stop the
    // attempts.
    ASSERT_TRUE(rig.action("Disconnect")->isEnabled());
    EXPECT_TRUE(rig.alerts.shown.empty());

    rig.action("Disconnect")->trigger();
    rig.main->runUpdatePass();
    EXPECT_FALSE(rig.station.isReconnecting());
    EXPECT_EQ(rig.panel(0), "Disconnect");
    EXPECT_FALSE(rig.action("Disconnect")->isEnabled());
    // The waiting attempt must be gone from the timer too, or it would connect again after the
    // user had disconnected.
    EXPECT_EQ(rig.timer.pendingCount(), 0u);
}

} // namespace
} // namespace tablelink
