// The participant views follow every change of the participant list.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include "core/wire/comma_text.h"
#include "station_rig.h"
#include "ui/eliding_line_edit.h"

namespace tablelink {
namespace {

using uitest::FakeConnection;
using uitest::StationRig;

// Runs a station with its window on fake connections and compares what the participant views show
// with what the station's state holds. The client cases deliver whole lists and a game master row
// as messages, while the serving cases let fake connections join, rename and speak. Widgets are
// rebuilt from the event loop, so the burst case looks both before and after the loop has run. The
// last two tests cover how a row or name is drawn, and they show the window first.
QStringList selectorRows(QComboBox* box) {
    QStringList rows;
    for (int i = 0; i < box->count(); ++i)
        rows << box->itemText(i);
    return rows;
}

// The two lists are comma text and the game master is a row number in text form, all as the server
// would send them. A selected value of -1 means that no row is chosen.
struct RebuildCase {
    const char* name;
    const char* before;
    const char* gm;
    const char* after;
    int selected;
};

class ParticipantViews : public ::testing::TestWithParam<RebuildCase> {};

// On a client every list comes whole from the server, so one message sets up each case.
TEST_P(ParticipantViews, ReloadAndKeepTheSelectedRowNumberWhileItExists) {
    const RebuildCase& c = GetParam();
    StationRig rig;
    rig.join();
    rig.client.deliver(command::UserList, c.before);
    rig.client.deliver(command::GMUser, c.gm);
    rig.client.deliver(command::UserList, c.after);

    const std::vector<std::string> rows = decodeCommaText(c.after);
    // The expected rows are decoded from the very text that was delivered, so one value checks
    // both the selector's rows and the newline-joined participant text.
    QStringList expected;
    for (const std::string& row : rows)
        expected << QString::fromStdString(row);
    EXPECT_EQ(rig.participants(), expected.join('\n'));
    EXPECT_EQ(selectorRows(rig.gmSelector()), expected);
    // The widget and the state are checked apart, since either could keep a stale row. With row 3
    // of A,B,C,D chosen, the list A,B,C ends at row 2, so both must fall to -1.
    EXPECT_EQ(rig.gmSelector()->currentIndex(), c.selected);
    EXPECT_EQ(rig.station.state().gmIndex(), c.selected);
}

// The selection is held by row number and not by name: in RowReplaced, row 1 was B and stays
// selected as X.
INSTANTIATE_TEST_SUITE_P(
    Changes, ParticipantViews,
    ::testing::Values(RebuildCase{"SameOrder", "A,B,C", "2", "A,B,C", 2},
                      RebuildCase{"RowReplaced", "A,B,C", "1", "A,X,C", 1},
                      RebuildCase{"RowAdded", "A,B", "1", "A,B,C", 1},
                      RebuildCase{"ShrunkPastTheSelection", "A,B,C,D", "3", "A,B,C", -1},
                      RebuildCase{"NoSelectionStaysNone", "A,B", "-1", "A,B,C,D", -1},
                      RebuildCase{"Emptied", "A,B", "0", "", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParticipantViews, ABurstOfChangesRebuildsThemOnceWhenTheEventLoopRuns) {
    StationRig rig;
    rig.serve();
    // Lets the rebuild caused by serving finish before the spy exists, so that it is not counted.
    uitest::runUntilIdle();
    auto* box = rig.control<QComboBox>("C_GM");
    // The model signals once per insertion, so a count of 1 also demands that all four rows go in
    // together; adding them singly would give 4.
    QSignalSpy rebuilds(box->model(), &QAbstractItemModel::rowsInserted);
    FakeConnection& first = rig.server.join("Carol");
    rig.server.join("Dan");
    rig.server.join("Erin");
    rig.server.deliver(first, command::ReNameUser, "Caroline");
    EXPECT_EQ(rebuilds.count(), 0);
    uitest::runUntilIdle();
    EXPECT_EQ(rebuilds.count(), 1);
    EXPECT_EQ(selectorRows(box), (QStringList{"User 1", "Caroline", "Dan", "Erin"}));
    EXPECT_EQ(rig.participants(), "User 1\nCaroline\nDan\nErin");
}

TEST(ParticipantViews, ARebuildIsNeverTakenForTheUsersPick) {
    StationRig rig;
    rig.serve();
    // Qt emits activated for a user's choice only, unlike currentIndexChanged, which a rebuild in
    // code can also raise.
    QSignalSpy picks(rig.gmSelector(), &QComboBox::activated);
    FakeConnection& first = rig.server.join("Carol");
    rig.server.join("Dan");
    rig.server.deliver(first, command::ReNameUser, "Caroline");
    rig.server.deliver(first, command::Message, "Caroline : hi");
    EXPECT_EQ(picks.count(), 0);
    EXPECT_EQ(selectorRows(rig.gmSelector()), (QStringList{"User 1", "Caroline", "Dan"}));
    EXPECT_EQ(rig.gmSelector()->currentIndex(), 0);
    // A GMMode message here would mean that a rebuild had handed the role on.
    for (const std::string& write : first.writes())
        EXPECT_FALSE(write.starts_with("GMMode")) << write;
}

TEST(ParticipantViews, TheServersPickPassesTheRole) {
    StationRig rig;
    rig.serve();
    FakeConnection& carol = rig.server.join("Carol");
    rig.gmSelector()->setFocus();
    // A real key press moves from row 0 to Carol's row 1 and counts as a user's choice, which
    // setCurrentIndex would not.
    QTest::keyClick(rig.gmSelector(), Qt::Key_Down);
    rig.timer.advance(kSendPause);
    EXPECT_EQ(rig.station.state().gmIndex(), 1);
    EXPECT_FALSE(rig.action("PlayMode")->isEnabled());
    // The role message is the last but one write, so exactly one more message to Carol follows it.
    EXPECT_EQ(carol.writes().at(carol.writes().size() - 2), "GMMode, True");
}

TEST(ParticipantViews, OneRowPerNameWithTheGameMasterStarredAndTheOwnRowBold) {
    StationRig rig;
    rig.main->show();
    rig.join();
    const std::string longName(60, 'W');
    rig.client.deliver(command::UserList, encodeCommaText({"GM", longName, "User 1"}));
    rig.client.deliver(command::GMUser, "0");
    ParticipantListView* list = rig.participantList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("\u2605 GM"));
    EXPECT_EQ(list->item(1)->text(), QString::fromStdString(longName));
    EXPECT_EQ(list->item(1)->toolTip(), QString::fromStdString(longName));
    EXPECT_EQ(list->visualItemRect(list->item(1)).height(),
              list->visualItemRect(list->item(0)).height())
        << "a long name stays on one row";
    EXPECT_EQ(list->ownRow(), 2);
    EXPECT_TRUE(list->item(2)->font().bold());
    EXPECT_FALSE(list->item(0)->font().bold());

    // Only the game master's row is sent, without a new list, so the star must move between the
    // existing rows.
    rig.client.deliver(command::GMUser, "2");
    EXPECT_EQ(list->item(0)->text(), "GM");
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("\u2605 User 1"));
}

TEST(NameField, ALongNameShowsItsStartCutWithAnEllipsis) {
    StationRig rig;
    rig.main->show();
    auto* name = rig.control<ElidingLineEdit>("E_UsrN");
    // Six Latin letters and two characters of three UTF-8 bytes each: eight characters in twelve
    // bytes.
    rig.station.setOwnUserName("Player\xE8\x8A\xB1\xE5\xAD\x90"); // Player花子
    EXPECT_FALSE(name->isElided()) << "twelve full-width characters fit";
    rig.station.setOwnUserName(std::string(40, 'W'));
    EXPECT_TRUE(name->isElided());
}

} // namespace
} // namespace tablelink
