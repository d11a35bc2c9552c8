// The main window's design, and what it shows in each mode once an update pass has run.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

#include "qtnet/interface_language.h"
#include "station_rig.h"
#include "ui/action_images.h"
#include "ui/ui_font.h"

namespace tablelink {
namespace {

using uitest::StationRig;

// Read from the application's palette at the time of comparison, so the expected colours follow
// whichever style the tests run under.
QColor buttonFace() {
    return QApplication::palette().color(QPalette::Button);
}
QColor windowColour() {
    return QApplication::palette().color(QPalette::Base);
}

TEST(MainWindowDesign, ControlsSitAtTheirDesignedBoundsInTheClientArea) {
    StationRig rig;
    rig.main->show();
    MainWindow& main = *rig.main;
    EXPECT_EQ(main.windowTitle(), "tablelink");
    EXPECT_EQ(main.pos(), QPoint(192, 107));
    const int menu = main.menuBar()->height();
    // The designed height of 434 is the tool bar's 29, the central widget's 386 and the status
    // bar's 19. The menu bar comes on top of that, and its height depends on the style, so it is
    // measured.
    EXPECT_EQ(main.size(), QSize(688, menu + 434));
    // The client area starts below the menu bar, as it does where menus sit in the frame.
    EXPECT_EQ(main.findChild<QToolBar*>("ToolBar1")->geometry(), QRect(0, menu, 688, 29));
    EXPECT_EQ(main.statusBar()->geometry(), QRect(0, menu + 415, 688, 19));
    EXPECT_EQ(main.centralWidget()->geometry(), QRect(0, menu + 29, 688, 386));

    // At the default size the controls keep the designed corners, gaps and widths of the
    // selector column; the log and the list fill the height the design left empty, the log the
    // width, and the name field is wide enough for twelve full-width characters.
    const auto at = [&](const char* name) {
        const QWidget* control = rig.control(name); // in client-area coordinates
        // The mapping gives coordinates within the central widget, and the shift by the tool bar's
        // 29 pixels turns them into client-area coordinates, in which the design is written.
        return QRect(control->mapTo(main.centralWidget(), QPoint(0, 0)), control->size())
            .translated(0, 29);
    };
    // Gaps and margins may differ by this many pixels, while fixed sizes and shared edges are
    // compared exactly.
    constexpr int slack = 3;
    const QRect log = at("Memo1"), list = at("M_UsrL"), name = at("E_UsrN"), entry = at("Edit1"),
                label = at("Label1"), selector = at("C_GM");
    // The chat tabs take the log's designed top; the log follows them.
    const QRect tabs = at("ChatTabs");
    EXPECT_NEAR(log.left(), 8, slack);
    EXPECT_NEAR(tabs.top(), 32, slack);
    EXPECT_EQ(tabs.left(), log.left());
    // QRect's bottom() and right() name the last pixel inside, one less than top plus height or
    // left plus width, so a gap measured this way reads one larger than the empty space.
    EXPECT_NEAR(log.top() - tabs.bottom(), 7, slack);
    EXPECT_NEAR(list.top(), 32, slack);
    EXPECT_EQ(list.width(), 105);
    EXPECT_EQ(selector.width(), 105);
    EXPECT_EQ(selector.left(), list.left());
    EXPECT_NEAR(list.right(), 688 - 8, slack) << "the list keeps its width at the right edge";
    EXPECT_NEAR(name.left(), 8, slack);
    EXPECT_EQ(name.height(), 20);
    EXPECT_NEAR(name.top() - log.bottom(), 7, slack);
    EXPECT_NEAR(entry.left() - name.right(), 7, slack);
    EXPECT_EQ(entry.right(), log.right());
    EXPECT_EQ(entry.top(), name.top());
    EXPECT_EQ(selector.top(), name.top());
    EXPECT_EQ(list.bottom(), log.bottom());
    EXPECT_GE(selector.left() - log.right(), 39 - slack) << "room for the caption at least";
    EXPECT_GT(label.left(), entry.right());
    EXPECT_GE(label.width(), rig.control("Label1")->sizeHint().width()) << "the caption whole";
    EXPECT_LT(label.right(), selector.left()) << "clear of the selector";
    // The field's bottom already includes the 29 pixels of the tool bar, so the same amount is
    // added to the central widget's height before the two are subtracted.
    EXPECT_NEAR(main.centralWidget()->height() - name.bottom() + 29, 8, slack);
    EXPECT_GE(
        name.width(),
        QFontMetrics(rig.control("E_UsrN")->font()).horizontalAdvance(QString(12, QChar(0x3042))));

    struct Bounds {
        const char* name;
        QRect client;
    };
    // The buttons stand edge to edge: 0 + 23 = 23, 23 + 23 = 46, and the narrow third one ends at
    // 46 + 8 = 54. A changed width moves each button after it.
    for (const Bounds& b :
         {Bounds{"ToolButton1", {0, 0, 23, 22}}, Bounds{"ToolButton2", {23, 0, 23, 22}},
          Bounds{"ToolButton3", {46, 0, 8, 22}}, Bounds{"ToolButton4", {54, 0, 23, 22}}}) {
        SCOPED_TRACE(b.name);
        ASSERT_NE(rig.toolButton(b.name), nullptr);
        EXPECT_EQ(rig.toolButton(b.name)->geometry(), b.client);
    }
    EXPECT_FALSE(main.findChild<QToolBar*>("ToolBar1")->isMovable());
}

// Every control's bounds lie inside the client area and clear of every other's.
void expectNothingOverlaps(StationRig& rig) {
    const char* names[] = {"Memo1", "M_UsrL", "E_UsrN", "Edit1", "Label1", "C_GM"};
    const QRect area = rig.main->centralWidget()->rect();
    for (const char* a : names) {
        SCOPED_TRACE(a);
        // geometry() is relative to a widget's parent, so these comparisons need the controls to
        // be direct children of the central widget.
        const QRect ra = rig.control(a)->geometry();
        EXPECT_TRUE(area.contains(ra)) << "clipped";
        for (const char* b : names) {
            if (a != b) {
                EXPECT_FALSE(ra.intersects(rig.control(b)->geometry())) << b;
            }
        }
    }
}

TEST(MainWindowDesign, AWiderAndTallerWindowGoesToTheLogAndTheListsHeight) {
    StationRig rig;
    rig.main->show();
    // Taken after show(), once the layout has given the controls their default sizes; the growth
    // below is measured against these.
    const QSize log = rig.control("Memo1")->size();
    const QSize list = rig.control("M_UsrL")->size();
    expectNothingOverlaps(rig);

    rig.main->resize(1200, 900);
    // A resize may take effect only after events are processed, so the test waits for the window
    // and then for the log before it compares exact sizes.
    QTRY_COMPARE(rig.main->size(), QSize(1200, 900));
    QTRY_VERIFY(rig.control("Memo1")->width() > log.width());
    // The whole extra width, 1200 - 688 = 512 pixels, goes to the log; the list and the name field
    // get none of it.
    EXPECT_EQ(rig.control("Memo1")->width(), log.width() + 1200 - 688);
    // The window started at 434 plus the menu bar's height, so both are taken from 900 to find the
    // growth.
    EXPECT_EQ(rig.control("Memo1")->height(),
              log.height() + 900 - 434 - rig.main->menuBar()->height());
    // The list reaches from the top of the chat tabs to the bottom of the log. The 1 is added
    // because bottom() is the last pixel inside, so bottom minus top is one short of the height.
    EXPECT_EQ(rig.control("M_UsrL")->size(),
              QSize(list.width(), rig.control("Memo1")->geometry().bottom() -
                                      rig.control("ChatTabs")->geometry().top() + 1));
    EXPECT_EQ(rig.control("E_UsrN")->height(), 20);
    expectNothingOverlaps(rig);
}

TEST(MainWindowDesign, TheSmallestWindowStillShowsEveryControlWhole) {
    StationRig rig;
    rig.main->show();
    const QSize smallest = rig.main->minimumSizeHint();
    // The smallest size must lie below the designed one, or the window could not open at 688 by
    // 434.
    EXPECT_LT(smallest.width(), 688);
    EXPECT_LT(smallest.height(), 434);
    rig.main->resize(100, 100);
    // Asking for 100 by 100 is less than the window allows, so it stops at its minimum. expandedTo
    // takes the larger width and the larger height separately, as either the set minimum or the
    // layout's hint may decide.
    QTRY_COMPARE(rig.main->size(), rig.main->minimumSize().expandedTo(smallest));
    expectNothingOverlaps(rig);
    EXPECT_GE(rig.control("Memo1")->height(), 105);
    EXPECT_GE(rig.control("Edit1")->width(), rig.control("E_UsrN")->width())
        << "the chat entry never narrower than the name field";
}

TEST(MainWindowDesign, TabOrderRunsThroughTheFocusableControls) {
    StationRig rig;
    const QStringList wanted = {"Memo1", "E_UsrN", "Edit1", "M_UsrL", "C_GM"};
    QStringList order;
    QWidget* w = rig.control("Memo1");
    // The focus chain is a ring that also holds inner widgets and others without a wanted name,
    // which are passed over. The limit of 50 steps ends the walk if a control is missing; the
    // order then comes out short and the comparison fails.
    for (int i = 0; i < 50 && order.size() < wanted.size(); ++i, w = w->nextInFocusChain()) {
        if (wanted.contains(w->objectName()) && w->window() == rig.main.get())
            order << w->objectName();
    }
    EXPECT_EQ(order, wanted);
}

TEST(MainWindowDesign, StartsDisconnectedWithEmptyViews) {
    StationRig rig;
    EXPECT_EQ(rig.panel(0), "Disconnect");
    EXPECT_EQ(rig.panel(1), "Player Mode");
    EXPECT_EQ(rig.panel(2), "");
    const int widths[] = {80, 112, 50};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rig.main->findChild<QLabel*>(QStringLiteral("Panel%1").arg(i))->width(),
                  widths[i]);

    struct ActionStart {
        const char* name;
        const char* caption;
        bool enabled;
        bool checkable;
    };
    for (const ActionStart& a : {ActionStart{"Connect", "&Connect", true, false},
                                 ActionStart{"Disconnect", "&Disconnect", false, false},
                                 ActionStart{"PlayMode", "PlayMode", false, true}}) {
        SCOPED_TRACE(a.name);
        QAction* action = rig.action(a.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), a.caption);
        EXPECT_EQ(action->isEnabled(), a.enabled);
        EXPECT_EQ(action->isCheckable(), a.checkable);
        EXPECT_FALSE(action->isChecked());
        EXPECT_FALSE(action->icon().isNull());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    auto* menu = rig.main->menuBar()->findChild<QMenu*>("Connection1");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "&Connection");
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    // Compared by pointer: the menu must hold the very actions that the other tests enable and
    // disable by name, not copies with the same captions.
    EXPECT_EQ(items.mid(0, 2), (QList<QAction*>{rig.action("Connect"), rig.action("Disconnect")}));
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3], rig.action("Quit"));

    QComboBox* gm = rig.gmSelector();
    EXPECT_EQ(gm->count(), 0);
    EXPECT_FALSE(gm->isEnabled());
    EXPECT_FALSE(gm->isEditable());
    EXPECT_EQ(gm->palette().color(QPalette::Button), buttonFace());
    // An index of -1 means no selection, the only possible one while the selector has no rows.
    EXPECT_EQ(gm->currentIndex(), -1);
    auto* log = rig.control<ChatLogView>("Memo1");
    // The keys are sent straight to the log, so an empty text shows that it refuses typing and not
    // merely that it lacks the focus.
    QTest::keyClicks(log, "typed");
    EXPECT_EQ(log->toPlainText(), "") << "read-only";
    // Lines wrap at the log's width: it never scrolls sideways.
    EXPECT_EQ(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded); // the log scrolls
    EXPECT_EQ(rig.participantList()->count(), 0);
    EXPECT_EQ(rig.control<QLineEdit>("E_UsrN")->text(), "User 1");
    EXPECT_EQ(rig.control<QLineEdit>("Edit1")->text(), "");
    EXPECT_EQ(rig.control<QLabel>("Label1")->text(), "GM");
    // The family comes from the program's own font and the size from the application's, so the
    // user's text size is kept.
    EXPECT_EQ(rig.main->font().family(), tablelinkFont().family());
    EXPECT_EQ(rig.main->font().pointSizeF(), QApplication::font().pointSizeF());

    EXPECT_FALSE(rig.screen->isVisible());
    EXPECT_EQ(rig.screen->windowTitle(), "Game master screen");
    EXPECT_EQ(rig.screen->size(), rig.main->size());
    const auto* secrets = rig.screen->findChild<QTreeWidget*>(QStringLiteral("SecretResults"));
    ASSERT_NE(secrets, nullptr);
    EXPECT_EQ(secrets->topLevelItemCount(), 0);
}

TEST(ActionImages, AreSixteenSquareDistinctAndTransparentAroundTheDrawing) {
    QList<QImage> images;
    for (ActionImage which :
         {ActionImage::Connect, ActionImage::Disconnect, ActionImage::PlayMode}) {
        const QImage image = actionImage(which);
        EXPECT_EQ(image.size(), QSize(16, 16));
        EXPECT_TRUE(image.hasAlphaChannel());
        // One corner pixel stands for the transparent surround; the count below covers the drawing
        // itself.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(image.pixel(x, y)) == 255;
        // Of the 256 pixels more than 40 must be fully opaque, which rules out a blank image, but
        // not all of them, which rules out a filled square.
        EXPECT_GT(opaque, 40);
        EXPECT_LT(opaque, 256);
        // QImage compares by content, so two actions with the same drawing fail here even if they
        // were drawn separately.
        EXPECT_FALSE(images.contains(image));
        images << image;
    }
}

// What the window shows in each mode once an update pass has run.
struct ModeCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Takes a fresh rig into the mode; the test runs the update pass afterwards, so a case leaves
    // that out.
    std::function<void(StationRig&)> reach;
    const char* panel0;
    bool connect;
    bool disconnect;
    // Separate from gmEnabled: a client sees the selector in the window colour although it cannot
    // pick from it.
    bool gmWindowColour;
    bool gmEnabled;
    // The selected row of the selector, counted from 0, or -1 when nothing is selected.
    int gmRow;
    // Whether this station is the game master; it decides the text of the second panel as well as
    // the PlayMode action and its button.
    bool playMode;
};

class MainWindowInMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(MainWindowInMode, ShowsTheStatesOfThatMode) {
    const ModeCase& c = GetParam();
    StationRig rig;
    c.reach(rig);
    // The expected states are those after an update pass, so it has to run between reaching the
    // mode and the first check.
    rig.main->runUpdatePass();
    EXPECT_EQ(rig.panel(0), c.panel0);
    EXPECT_EQ(rig.panel(1), c.playMode ? "GameMaster Mode" : "Player Mode");
    // A server shows its port, and where others find it.
    const bool serving = rig.station.state().mode() == StationMode::Server;
    EXPECT_EQ(rig.panel(2), serving ? QString::number(rig.station.serverPort()) : QString());
    // The tool tip must be empty exactly when the station is not serving, so an address left over
    // from an ended server fails here.
    EXPECT_EQ(rig.main->findChild<QLabel*>("Panel2")->toolTip().isEmpty(), !serving);
    EXPECT_EQ(rig.action("Connect")->isEnabled(), c.connect);
    EXPECT_EQ(rig.action("Disconnect")->isEnabled(), c.disconnect);
    // The tool buttons are checked besides their actions, since a button no longer tied to its
    // action would keep a stale state.
    EXPECT_EQ(rig.toolButton("ToolButton1")->isEnabled(), c.connect);
    EXPECT_EQ(rig.toolButton("ToolButton2")->isEnabled(), c.disconnect);
    EXPECT_EQ(rig.gmSelector()->palette().color(QPalette::Button),
              c.gmWindowColour ? windowColour() : buttonFace());
    EXPECT_EQ(rig.gmSelector()->isEnabled(), c.gmEnabled);
    EXPECT_EQ(rig.gmSelector()->currentIndex(), c.gmRow);
    EXPECT_EQ(rig.action("PlayMode")->isEnabled(), c.playMode);
    EXPECT_EQ(rig.toolButton("ToolButton4")->isEnabled(), c.playMode);
}

// The list puts Host in row 0 and Me in row 1, and the game master message then names row 1. The
// list goes first so that the row exists when it is named. Game master mode itself is not granted
// here, so playMode stays false until a case delivers GMMode.
void clientWithList(StationRig& rig) {
    rig.join();
    rig.client.deliver(command::UserList, "Host,Me");
    rig.client.deliver(command::GMUser, "1");
}

// A pending attempt still looks disconnected and leaves Connect enabled, because the client mode
// shows only once the connection stands. After a server ends or a client is dropped, the expected
// values are the same as for a station that never connected.
INSTANTIATE_TEST_SUITE_P(
    Modes, MainWindowInMode,
    ::testing::Values(
        ModeCase{"None", [](StationRig&) {}, "Disconnect", true, false, false, false, -1, false},
        ModeCase{"ClientAttemptPending",
                 [](StationRig& r) { r.station.openClient("127.0.0.1", 2000); }, "Disconnect", true,
                 false, false, false, -1, false},
        ModeCase{"Server", [](StationRig& r) { r.serve(); }, "Server Mode", false, true, true, true,
                 0, true},
        ModeCase{"ServerWithClientAsGameMaster",
                 [](StationRig& r) {
                     r.serve();
                     // The guest takes row 1 behind the server's own row 0. Picking that row
                     // passes the role on, so the server keeps its selector but loses PlayMode.
                     r.server.join("Guest");
                     r.station.pickGameMaster(1);
                 },
                 "Server Mode", false, true, true, true, 1, false},
        ModeCase{"ServerEnded",
                 [](StationRig& r) {
                     r.serve();
                     r.station.leave();
                 },
                 "Disconnect", true, false, false, false, -1, false},
        ModeCase{"Client", clientWithList, "Client Mode", false, true, true, false, 1, false},
        ModeCase{"ClientGranted",
                 [](StationRig& r) {
                     clientWithList(r);
                     r.client.deliver(command::GMMode, "True");
                 },
                 "Client Mode", false, true, true, false, 1, true},
        ModeCase{"ClientDropped",
                 [](StationRig& r) {
                     clientWithList(r);
                     // Granted before the connection closes, so the case shows that the role is
                     // lost with the connection.
                     r.client.deliver(command::GMMode, "True");
                     r.client.close();
                 },
                 "Disconnect", true, false, false, false, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tablelink
