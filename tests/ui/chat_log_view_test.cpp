// The chat log view in the main window: times, colours, text never taken for markup, the scroll
// position, the selection, the find bar, "ログを保存…" and the unread count in the title.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "core/log/log_colours.h"
#include "core/wire/message.h"
#include "doubles/fixed_clock.h"
#include "qtnet/interface_language.h"
#include "qtnet/log_folder.h"
#include "station_rig.h"
#include "ui/chat_log_view.h"
#include "ui/find_bar.h"
#include "ui/log_menu.h"

namespace tablelink {
namespace {

using uitest::FakeConnection;
using uitest::runUntilIdle;
using uitest::StationRig;

// The fixed time the rig's clock starts at. Its one-digit minute and second show that stamps are
// padded: 21:04:07, and 2026-12-22 21:04 in a saved file.
constexpr LocalTime Evening{2026, 12, 22, 21, 4, 7};

// A serving station called GM with one guest, Alice. A line given to say() goes in at the server
// end and comes out in the view, stamped from the clock held here. The base is built first, so its
// window already exists when the view is looked up by name.
struct LogRig : StationRig {
    FixedClock clock{Evening};
    ChatLogView* view = control<ChatLogView>("Memo1");
    // Null until the constructor body has run, because a guest can join only once the station
    // serves.
    FakeConnection* alice = nullptr;

    LogRig() {
        station.state().setClock(clock);
        station.setOwnUserName("GM");
        serve();
        alice = &server.join("Alice");
    }
    // The view must hold at least one line, as an empty one would be asked for line -1. The text
    // includes the time stamp when a style shows one.
    QString lastLine() const { return view->lineText(view->lineCount() - 1); }
    // Nothing is put in front of the text, so the caller writes the speaker too, as in "Alice :
    // hi".
    void say(const std::string& line) { server.deliver(*alice, command::Message, line); }
    // The position counts characters of the line as shown, so a visible time stamp shifts it: with
    // minutes on, the speaker starts at 8, not 0.
    QTextCharFormat formatAt(int line, int position) const {
        return uitest::formatAt(*view, line, position);
    }
};

// Turns a colour of the core log code into the Qt type, so that it compares equal to the brush
// colour of a drawn character.
QColor colourOf(Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

struct StampCase {
    // Becomes the end of the test's name, so it must be unique in the suite and hold only letters,
    // digits or underscores.
    const char* name;
    TimeStampStyle style;
    // The whole expected log as UTF-8, not just the stamp.
    const char* shown;
};

class ChatLogTimes : public ::testing::TestWithParam<StampCase> {};

TEST_P(ChatLogTimes, EachLineShowsTheTimeItWasAppended) {
    LogRig rig;
    // The style is set before the line comes, so this covers lines drawn with the style already
    // chosen. The change afterwards has its own test below.
    rig.main->setTimeStampStyle(GetParam().style);
    rig.say("Alice : hi");
    EXPECT_EQ(rig.chatLog(), QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Styles, ChatLogTimes,
    ::testing::Values(StampCase{"Minutes", TimeStampStyle::Minutes, "[21:04] Alice : hi"},
                      StampCase{"Seconds", TimeStampStyle::Seconds, "[21:04:07] Alice : hi"},
                      StampCase{"Off", TimeStampStyle::None, "Alice : hi"}),
    [](const auto& info) { return std::string(info.param.name); });

// The view must keep each line's time apart from its text: the lines are appended with no stamp
// showing, and the stamps appear only afterwards.
TEST(ChatLogView, ChangingTheStyleShowsEveryLineAgainWithItsOwnTime) {
    LogRig rig;
    rig.say("Alice : one");
    // The station reads this same clock object, so the move shows in the next line: 21:04:07 plus
    // five minutes gives 21:09:07, while the first line keeps its own time.
    rig.clock.advance(std::chrono::minutes(5));
    rig.say("Alice : two");
    rig.main->setTimeStampStyle(TimeStampStyle::Seconds);
    EXPECT_EQ(rig.chatLog(), "[21:04:07] Alice : one\n[21:09:07] Alice : two");
}

TEST(ChatLogView, TheLogMenuChoosesTheTimesAndTellsTheFileChoice) {
    LogRig rig;
    rig.say("Alice : hi");
    QAction* seconds = rig.main->findChild<QAction*>(QStringLiteral("LogTimesSeconds"));
    ASSERT_NE(seconds, nullptr);
    // Triggering the action takes the same path as a click in the menu, so both the tick and the
    // redrawn log can be checked.
    seconds->trigger();
    EXPECT_TRUE(seconds->isChecked());
    EXPECT_EQ(rig.chatLog(), "[21:04:07] Alice : hi");

    // Starts as true, so the false expected at the end can come only from the signal.
    bool fileChoice = true;
    QObject::connect(&rig.main->logMenu(), &LogMenu::logFileChosen,
                     [&](bool on) { fileChoice = on; });
    QAction* toFile = rig.main->findChild<QAction*>(QStringLiteral("LogToFile"));
    ASSERT_NE(toFile, nullptr);
    // Ticks the item first. The trigger then unticks it, and the signal has to carry the new
    // state, false.
    rig.main->logMenu().showLogFile(true);
    toFile->trigger();
    EXPECT_FALSE(fileChoice);
}

TEST(ChatLogView, TheSpeakerIsInItsColourAndTheLineKindsInTheirs) {
    LogRig rig;
    const Background bg = rig.view->background();
    rig.main->setTimeStampStyle(TimeStampStyle::Minutes);
    rig.say("Alice : plain");
    // These lines go straight into the view with their kind given, so the test covers how a kind
    // is drawn and not how a line comes by it.
    rig.view->appendLine({Evening, "DiceBot : (2D6>=7) ＞ 9 ＞ 成功", LogLineKind::DiceSuccess});
    rig.view->appendLine({Evening, "DiceBot : (2D6>=7) ＞ 3 ＞ 失敗", LogLineKind::DiceFailure});
    // The text holds " : " twice, so code that looked only for the separator would take "Bob" for
    // a speaker and colour it as one.
    rig.view->appendLine({Evening, "Bob : が参加 : 風", LogLineKind::Notice});
    rig.main->show(); // the lines get their colours as they are first drawn
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.main.get()));
    runUntilIdle();

    EXPECT_EQ(rig.formatAt(0, 0).foreground().color(), colourOf(timeStampColour(bg)));
    const int name = 8; // after "[21:04] "
    EXPECT_EQ(rig.formatAt(0, name).foreground().color(), colourOf(speakerColour("Alice", bg)));
    // 8 for the stamp, 5 for "Alice" and 3 for " : " give 16, the first character of what she
    // said.
    const int after = name + 5 + 3;
    // No brush means the character has no foreground of its own, so it is drawn in the widget's
    // palette colour.
    EXPECT_EQ(rig.formatAt(0, after).foreground().style(), Qt::NoBrush)
        << "the window's text colour";
    // "DiceBot" is two letters longer than "Alice", so its text starts at 18 instead of 16.
    EXPECT_EQ(rig.formatAt(1, after + 2).foreground().color(),
              colourOf(*lineKindColour(LogLineKind::DiceSuccess, bg)));
    EXPECT_EQ(rig.formatAt(2, after + 2).foreground().color(),
              colourOf(*lineKindColour(LogLineKind::DiceFailure, bg)));
    // A notice has no speaker, whatever it holds.
    EXPECT_EQ(rig.formatAt(3, name).foreground().color(),
              colourOf(*lineKindColour(LogLineKind::Notice, bg)));
}

// 花子 and 太郎 share a hash colour, and the next one is the game master's: the window draws
// three colours, as every other station and a saved log do.
TEST(ChatLogView, ParticipantsWhoseNamesClashGetDistinctColours) {
    LogRig rig;
    FakeConnection& hanako = rig.server.join("花子");
    FakeConnection& taro = rig.server.join("太郎");
    rig.server.deliver(hanako, command::Message, "花子 : a");
    rig.server.deliver(taro, command::Message, "太郎 : b");
    // The station's own line is logged under its user name, as "GM : c", and is the newest line
    // when the colour number is checked at the end.
    rig.station.sendChatLine("c");
    rig.main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.main.get()));
    runUntilIdle();
    const auto& palette = speakerPalette(rig.view->background());
    const int name = 0; // the log shows no times by default
    // Finds a line by its text, so the test does not depend on how many lines come before it. The
    // first match wins, and -1 means there is none.
    const auto lineOf = [&](const char* text) {
        for (int i = 0; i < rig.view->lineCount(); ++i) {
            if (rig.view->lineText(i).contains(QString::fromUtf8(text)))
                return i;
        }
        return -1;
    };
    // 花子 keeps the shared colour 8. 太郎 would have 8 too, and 9 belongs to GM, so 太郎 moves on to
    // 10.
    EXPECT_EQ(rig.formatAt(lineOf("花子 : a"), name).foreground().color(), colourOf(palette[8]));
    EXPECT_EQ(rig.formatAt(lineOf("太郎 : b"), name).foreground().color(), colourOf(palette[10]));
    EXPECT_EQ(rig.formatAt(lineOf("GM : c"), name).foreground().color(), colourOf(palette[9]));
    // The line in the station's state carries the palette number, not a finished colour, so the
    // same number can be looked up in the palette for either background.
    EXPECT_EQ(rig.station.state().chatLines().back().speakerColour, 9);
}

TEST(ChatLogView, MarkupControlsAndLongLinesShowAsOneLineOfText) {
    LogRig rig;
    const std::string longText(100000, 'x');
    rig.say("Alice : <b>bold</b> &amp; <img src=x>");
    // The literal is split before "four" because a hex escape runs on through every hex digit, and
    // "f" is one. The bytes before the split are U+2028, the line separator. Each of the four
    // control or separator characters becomes one space, which leaves two between "three" and
    // "four".
    rig.view->appendLine({Evening,
                          "Alice : one\ntwo\rthree\x01\xe2\x80\xa8"
                          "four",
                          {}});
    rig.view->appendLine({Evening, "Alice : " + longText, {}}); // longer than the server relays
    EXPECT_EQ(rig.chatLog(), QString::fromStdString("Alice : <b>bold</b> &amp; <img src=x>\n"
                                                    "Alice : one two three  four\n"
                                                    "Alice : " +
                                                    longText));
    EXPECT_EQ(rig.view->lineCount(), 3);
}

TEST(ChatLogView, DropsTheOldestLinesAsTheStationsLogDoes) {
    LogRig rig;
    StationState& state = rig.station.state();
    const std::size_t total = StationState::MaxChatLines + 2;
    for (std::size_t i = 0; i < total; ++i)
        state.appendChatLine("Alice : " + std::to_string(i));
    // The view catches up with the state in the event loop, so it is compared only once the loop
    // is idle.
    runUntilIdle();
    ASSERT_EQ(rig.view->lineCount(), static_cast<int>(StationState::MaxChatLines));
    EXPECT_TRUE(rig.view->lineText(0).endsWith(QStringLiteral("Alice : 2")));
    EXPECT_TRUE(rig.lastLine().endsWith(QString::fromStdString(state.chatLines().back().text)));
}

// The view follows the bytes bound of the station's log too: after a flood of long lines it
// holds the lines the state holds, the newest last.
TEST(ChatLogView, DropsTheOldestLinesByTheStationsLogBytes) {
    LogRig rig;
    StationState& state = rig.station.state();
    // A hundred of these come to about 6 MB, so the limit on bytes is reached after few lines.
    const std::string text(60'000, 'x');
    for (int i = 0; i < 100; ++i) {
        state.appendChatLine("Alice : " + std::to_string(i) + text);
        if (i % 30 == 0)
            runUntilIdle(); // some shown before they are dropped, some dropped before shown
    }
    runUntilIdle();
    const auto kept = static_cast<int>(state.chatLines().size());
    // Without this check the test could pass with nothing dropped at all.
    ASSERT_LT(kept, 100);
    ASSERT_EQ(rig.view->lineCount(), kept);
    // With 40 lines kept, say, the oldest would be number 60. The "x" after the number is the
    // start of the long text and closes the number, so 6 cannot pass for 60.
    EXPECT_TRUE(rig.view->lineText(0).contains(
        QString::fromStdString("Alice : " + std::to_string(100 - kept) + "x")));
    EXPECT_TRUE(rig.lastLine().contains(QStringLiteral("Alice : 99x")));
}

// Right-to-left overrides in a name or a text cannot carry the name to the other side.
TEST(ChatLogView, TextThatCouldMoveTheNameIsIsolated) {
    LogRig rig;
    // The literal is split before "evil" because its "e" is a hex digit and would be read as part
    // of the escape.
    rig.view->appendLine({Evening,
                          "Alice : \xe2\x80\xae"
                          "evil",
                          {}}); // U+202E
    rig.view->appendLine({Evening, "Alice : plain", {}});
    runUntilIdle();
    // The text after the speaker is wrapped in U+2068 (first strong isolate) and U+2069 (pop
    // directional isolate), which confines the override to it. The plain line below gets no such
    // marks, so ordinary text is copied as it was sent.
    EXPECT_EQ(rig.view->lineText(0), QStringLiteral("Alice : \u2068\u202Eevil\u2069"));
    EXPECT_EQ(rig.view->lineText(1), "Alice : plain");
}

struct ScrollRig : LogRig {
    ScrollRig() {
        main->resize(700, 500);
        main->show();
        for (int i = 0; i < 300; ++i)
            say("Alice : line " + std::to_string(i));
        runUntilIdle();
    }
    QScrollBar* bar() const { return view->verticalScrollBar(); }
};

TEST(ChatLogView, FollowsNewLinesAtTheBottomAndStaysPutWhileScrolledUp) {
    ScrollRig rig;
    // If the log fitted the window, the bar's value and maximum would both be 0 and the checks
    // below would prove nothing.
    ASSERT_GT(rig.bar()->maximum(), 0);
    EXPECT_EQ(rig.bar()->value(), rig.bar()->maximum()) << "a long log starts at its end";

    rig.say("Alice : at the bottom");
    runUntilIdle();
    EXPECT_EQ(rig.bar()->value(), rig.bar()->maximum());

    rig.bar()->setValue(10);
    // Taken before the new lines, to show that the range grew below the reader while the position
    // stayed at 10.
    const int maximum = rig.bar()->maximum();
    for (int i = 0; i < 50; ++i)
        rig.say("Alice : while reading " + std::to_string(i));
    runUntilIdle();
    EXPECT_GT(rig.bar()->maximum(), maximum);
    EXPECT_EQ(rig.bar()->value(), 10);
}

// A fresh window at its default size; lines come one event-loop pass apart, as they do at a table.
struct FollowRig : LogRig {
    FollowRig() {
        main->show();
        // EXPECT and not ASSERT, because the ASSERT macros return from the function in a way a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    // Lets the view lay out and scroll for this line before the next one comes. say() in a loop
    // would let it handle many lines in one pass.
    void sayAlone(const std::string& line) {
        say(line);
        runUntilIdle();
    }
    // Adds shortLines + 1 lines: one that takes several rows, then short ones numbered from 0.
    // After 25 the newest ends in "short 24". The wrapped line makes the number of rows differ
    // from the number of lines, so scrolling that takes one for the other goes astray.
    void wrappedThenShort(int shortLines) {
        sayAlone("Alice : " + std::string(400, 'w') + " wraps over several rows");
        for (int i = 0; i < shortLines; ++i)
            sayAlone("Alice : short " + std::to_string(i));
    }
    // The index of the line at the top edge of the text area. It names the user's place even when
    // a new width changes how many rows the lines take.
    int topLine() const { return view->lineAt(QPoint(0, 0)); }
};

struct Disturbance {
    const char* name;
    // A plain function pointer, so the lambdas in the list below cannot capture anything and get
    // all they need from the rig.
    void (*apply)(FollowRig&);
};

class ChatLogFollows : public ::testing::TestWithParam<Disturbance> {};

// The newest line stays in sight whatever happened to the view while it stood at the bottom.
TEST_P(ChatLogFollows, TheNewestLineStaysInSight) {
    FollowRig rig;
    rig.wrappedThenShort(25);
    GetParam().apply(rig);
    // Lines must still be followed after the disturbance, not only at the moment it ends, hence a
    // second batch.
    rig.wrappedThenShort(25);
    EXPECT_TRUE(rig.view->isFollowing());
    EXPECT_EQ(rig.view->linesBelow(), 0);
    EXPECT_TRUE(rig.lastLine().endsWith("short 24"));
    EXPECT_FALSE(rig.view->newLinesButton().isVisible());
}

// "WrappedLines" does nothing to the view and is the base case: if it fails too, following is
// broken without any disturbance.
INSTANTIATE_TEST_SUITE_P(After, ChatLogFollows,
                         ::testing::Values(Disturbance{"WrappedLines", [](FollowRig&) {}},
                                           Disturbance{"EnlargedAndShrunk",
                                                       [](FollowRig& rig) {
                                                           const QSize size = rig.main->size();
                                                           rig.main->resize(size * 2);
                                                           // Lines come while the window is large as well, so
                                                           // the way back to the old size has to bring lines
                                                           // into sight that were laid out at the other width.
                                                           rig.wrappedThenShort(3);
                                                           rig.main->resize(size);
                                                           runUntilIdle();
                                                       }},
                                           Disturbance{"Narrowed",
                                                       [](FollowRig& rig) {
                                                           // About half the width makes the long lines wrap
                                                           // onto more rows, so the content grows although no
                                                           // line is added.
                                                           rig.main->resize(rig.main->width() / 2 +
                                                                                100,
                                                                            rig.main->height());
                                                           runUntilIdle();
                                                       }},
                                           Disturbance{"Hidden",
                                                       [](FollowRig& rig) {
                                                           rig.main->hide();
                                                           // These lines come while nothing is on the screen,
                                                           // and the view must stand at the newest one when it
                                                           // is shown again.
                                                           rig.wrappedThenShort(5);
                                                           rig.main->show();
                                                           runUntilIdle();
                                                       }},
                                           Disturbance{"Minimised",
                                                       [](FollowRig& rig) {
                                                           rig.main->showMinimized();
                                                           rig.wrappedThenShort(5);
                                                           rig.main->showNormal();
                                                           runUntilIdle();
                                                       }},
                                           Disturbance{"FontChanged",
                                                       [](FollowRig& rig) {
                                                           QFont font = rig.view->font();
                                                           // The size is read through QFontInfo because
                                                           // QFont::pixelSize() gives -1 for a font that was
                                                           // set in points.
                                                           font.setPixelSize(
                                                               QFontInfo(font).pixelSize() * 2);
                                                           rig.view->setFont(font);
                                                           runUntilIdle();
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChatLogView, ScrolledUpTheViewStaysAndTheButtonCountsTheLinesBelow) {
    // Created before the rig, so the window's texts are made in Japanese and the button's label
    // can be compared word for word. It also outlives the window.
    const InterfaceLanguage japanese(QLocale(QLocale::Japanese, QLocale::Japan));
    FollowRig rig;
    rig.wrappedThenShort(60);
    QScrollBar* bar = rig.view->verticalScrollBar();
    bar->setValue(3); // as the user's wheel does
    ASSERT_FALSE(rig.view->isFollowing());
    const int top = rig.topLine();
    // The count depends on the font and the window size, so the test records it and checks only
    // how much it grows.
    const int below = rig.view->linesBelow();
    QToolButton& button = rig.view->newLinesButton();
    EXPECT_TRUE(button.isVisible());
    EXPECT_EQ(button.text(), QStringLiteral("新しい発言 ↓ (%1)").arg(below));

    for (int i = 0; i < 4; ++i)
        rig.sayAlone("Alice : while reading " + std::to_string(i));
    rig.wrappedThenShort(1);
    EXPECT_EQ(rig.topLine(), top);
    // Four lines said alone, one wrapped and one short make six. The wrapped line counts once,
    // however many rows it takes.
    EXPECT_EQ(rig.view->linesBelow(), below + 6);
    EXPECT_EQ(button.text(), QStringLiteral("新しい発言 ↓ (%1)").arg(below + 6));
    // Over the log's lower edge, clear of the scroll bar.
    const QRect area = rig.view->viewport()->geometry();
    EXPECT_TRUE(area.contains(button.geometry())) << "inside the text area";
    EXPECT_GT(button.geometry().bottom(), area.center().y());

    // A wider window wraps lines anew, so the same scroll value could show another line. It is the
    // line at the top that has to stay.
    rig.main->resize(rig.main->size() + QSize(120, 80));
    runUntilIdle();
    EXPECT_EQ(rig.topLine(), top) << "a resize keeps the user's place";
    EXPECT_FALSE(rig.view->isFollowing());

    QTest::mouseClick(&button, Qt::LeftButton);
    runUntilIdle();
    EXPECT_TRUE(rig.view->isFollowing());
    EXPECT_EQ(rig.view->linesBelow(), 0);
    EXPECT_FALSE(button.isVisible());
    // Once the button has brought the view back to the end, three more lines are followed and none
    // is counted as below.
    rig.wrappedThenShort(2);
    EXPECT_EQ(rig.view->linesBelow(), 0);
}

// The mouse drags a selection over whole lines, Shift with an arrow moves its end, a double
// click takes one word; copying gives what is marked.
TEST(ChatLogView, TheMouseAndTheKeysSelect) {
    ScrollRig rig;
    QWidget* area = rig.view->viewport();
    // The lines are looked up from the pixel positions used for the drag, so the test does not
    // depend on the height of a row.
    const int first = rig.view->lineAt(QPoint(0, 10));
    const int last = rig.view->lineAt(QPoint(0, 60));
    ASSERT_LT(first, last);
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(0, 10));
    // The drag starts at the left edge and ends at the right one, so the first and last line are
    // taken whole.
    QTest::mouseMove(area, QPoint(area->width() - 1, 60));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(area->width() - 1, 60));
    QStringList lines;
    for (int i = first; i <= last; ++i)
        lines.append(rig.view->lineText(i));
    EXPECT_EQ(rig.view->selectedText(), lines.join(QLatin1Char('\n')));

    // Shift with Left moves only the end of the selection: two presses take the last two
    // characters off and leave the start alone.
    QTest::keyClick(rig.view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(rig.view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(rig.view->selectedText(), lines.join(QLatin1Char('\n')).chopped(2));
    rig.view->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), rig.view->selectedText());

    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(rig.view->selectedText(), "Alice") << "the word under the pointer";
    // Follows the double click at once and in the same place, so it counts as the third click of a
    // series and not as a new single one.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(rig.view->selectedText(), rig.view->lineText(first)) << "a third click: the line";

    // Clicks on a log emptied since select nothing, and the keys move nothing.
    rig.view->clearLines();
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(rig.view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(rig.view->selectedText(), "");
}

// The wheel scrolls by rows, through a line taller than the view too; back at the bottom the view
// follows again.
TEST(ChatLogView, TheWheelScrollsThroughALineTallerThanTheView) {
    FollowRig rig;
    // 20,000 letters without a space take more rows than the window shows, so scrolling line by
    // line could never show the middle.
    rig.sayAlone("Alice : " + std::string(20000, 'w'));
    rig.sayAlone("Alice : after it");
    QWidget* area = rig.view->viewport();
    const auto wheel = [&](int notches) {
        // Qt counts 120 units for one notch of a common wheel. Positive notches scroll up, towards
        // older lines.
        QWheelEvent event(QPointF(10, 10), area->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(area, &event);
    };
    // The tall line is the last but one, as "after it" follows it.
    const int tall = rig.view->lineCount() - 2;
    wheel(2);
    EXPECT_FALSE(rig.view->isFollowing());
    EXPECT_EQ(rig.view->lineAt(QPoint(0, 0)), tall);
    EXPECT_EQ(rig.view->lineAt(QPoint(0, area->height() - 1)), tall) << "within the tall line";
    // The limit makes a view that never gets back to the end fail the check below instead of
    // looping forever.
    for (int i = 0; i < 200 && !rig.view->isFollowing(); ++i)
        wheel(-1);
    EXPECT_TRUE(rig.view->isFollowing());
    EXPECT_EQ(rig.view->linesBelow(), 0);
    rig.sayAlone("Alice : newest");
    EXPECT_EQ(rig.view->lineAt(QPoint(0, area->height() - 5)), rig.view->lineCount() - 1);
}

TEST(ChatLogView, ANewLineNeverExtendsTheSelection) {
    ScrollRig rig;
    const int last = rig.view->lineCount() - 1;
    // Selects the last line backwards, from its end to its start. One edge then lies at the very
    // end of the log, just where the next line is added and where a selection could grow with it.
    rig.view->select(last, static_cast<int>(rig.lastLine().size()), last, 0);
    const QString selected = rig.view->selectedText();
    ASSERT_EQ(selected, "Alice : line 299");

    rig.say("Alice : more");
    runUntilIdle();
    EXPECT_EQ(rig.view->selectedText(), selected);
}

TEST(ChatLogView, CopyingGivesThePlainTextWithTheTimes) {
    LogRig rig;
    rig.main->setTimeStampStyle(TimeStampStyle::Minutes);
    rig.say("Alice : <i>one</i>");
    // A notice has no speaker but is copied with its time like any other line.
    rig.view->appendLine({Evening, "Bob が参加しました", LogLineKind::Notice});
    runUntilIdle();
    rig.view->selectAll();
    rig.view->copy();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "[21:04] Alice : <i>one</i>\n[21:04] Bob が参加しました");
}

TEST(ChatLogView, FindBarHighlightsAndStepsThroughMatches) {
    ScrollRig rig;
    rig.main->activateWindow();
    QTest::keyClick(rig.main.get(), Qt::Key_F, Qt::ControlModifier);
    FindBar& bar = rig.view->findBar();
    ASSERT_TRUE(bar.isVisible());
    // The close button beside the field, clear of the log's scroll bar.
    auto* close = bar.findChild<QWidget*>(QStringLiteral("FindClose"));
    ASSERT_NE(close, nullptr);
    // Gives a widget's rectangle in the view's coordinates, so that widgets with different parents
    // can be compared.
    const auto inView = [&](QWidget* w) {
        return QRect(w->mapTo(rig.view, QPoint(0, 0)), w->size());
    };
    ASSERT_TRUE(rig.view->verticalScrollBar()->isVisible());
    EXPECT_FALSE(inView(close).intersects(inView(rig.view->verticalScrollBar())));
    EXPECT_LE(inView(close).left() - inView(&bar.field()).right(), 10);
    QTest::keyClicks(&bar.field(), "line 29");
    // "line 29" and "line 290" to "line 299"
    EXPECT_EQ(rig.view->markedMatches(), 11);
    // Looks the line up anew at each call. Comparing texts works here because the numbered lines
    // are all different.
    const auto current = [&] { return rig.view->lineText(rig.view->currentMatchLine()); };
    QTest::keyClick(&bar.field(), Qt::Key_Return);
    const QString afterEnter = current();
    QTest::keyClick(&bar.field(), Qt::Key_Return);
    EXPECT_NE(current(), afterEnter);
    // Return stepped from one match to another, and Shift with Return must lead back to the first
    // of the two.
    QTest::keyClick(&bar.field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(current(), afterEnter);

    // Lines that come while the bar is open are marked where they are; the view stays.
    rig.bar()->setValue(5);
    // Raises the marks from 11 to 12. Neither the scroll position nor the current match may move
    // to the new line.
    rig.say("Alice : line 29 again");
    runUntilIdle();
    EXPECT_EQ(rig.view->markedMatches(), 12);
    EXPECT_EQ(rig.bar()->value(), 5);
    EXPECT_EQ(current(), afterEnter);

    // Closing the bar has to take the marks off the log as well, not just hide the field.
    QTest::keyClick(&bar.field(), Qt::Key_Escape);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(rig.view->markedMatches(), 0);
}

// The menu item through its dialog, answered by an event queued before it opens.
TEST(ChatLogView, SaveLogWritesTheFileTheDialogNames) {
    const InterfaceLanguage japanese(QLocale(QLocale::Japanese, QLocale::Japan));
    LogRig rig;
    rig.main->setTimeStampStyle(TimeStampStyle::Minutes);
    rig.say("Alice : <script>alert(\"x\")</script> & 'q'");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("evening.html"));
    QString startedIn;
    // trigger() below does not return while the dialog is open, so the answer has to run inside
    // the dialog's own event loop. The ASSERT in here leaves only this lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Read before selectFile(), which may move the dialog to the folder of the given path.
        startedIn = dialog->directory().absolutePath();
        dialog->selectFile(path);
        // Called by name because accept() is protected in QFileDialog.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QAction* save = rig.main->findChild<QAction*>(QStringLiteral("SaveLog"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("ログを保存…"));
    save->trigger();
    // The file is written off the UI thread; its notice ends the save.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rig.station.state().chatLines().back().kind == LogLineKind::Notice; }, 10000));

    EXPECT_EQ(startedIn, QDir(QString::fromStdString(defaultLogFolder())).absolutePath())
        << "the dialog starts where the log files are";
    EXPECT_EQ(rig.station.state().chatLines().back().text,
              "ログを保存しました: " + QDir::toNativeSeparators(path).toStdString())
        << "it says where it saved";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>")) << html.left(80).toStdString();
    // The file gives the date as well, although the window is set to show only hours and minutes.
    EXPECT_TRUE(html.contains("[2026-12-22 21:04]"));
    EXPECT_TRUE(
        html.contains("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;q&#39;"))
        << html.toStdString();
    // What was typed as a tag may appear only in escaped form, and the page must load nothing
    // through a src attribute.
    EXPECT_FALSE(html.contains("<script"));
    EXPECT_FALSE(html.contains("src="));
}

// Whether the save wrote its file, once its notice is in the log.
bool savedOnceTold(QFuture<bool> saving) {
    // Waits up to ten seconds while running the event loop, so work the save needs done on this
    // thread still gets its turn.
    if (!QTest::qWaitFor([&] { return saving.isFinished(); }, 10000)) {
        ADD_FAILURE() << "the save never told its end";
        return false;
    }
    // A future can also finish without a result, when it is cancelled for example, so the count is
    // checked before the result is read. That case counts as not saved.
    return saving.resultCount() > 0 && saving.result();
}

TEST(ChatLogView, SavingAsTextAndAFailedSaveIsANotice) {
    LogRig rig;
    rig.say("Alice : <b>x</b>");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("evening.txt"));
    ASSERT_TRUE(savedOnceTold(rig.main->saveLogTo(path)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A text file holds the line as typed, with nothing escaped. It has the date and time even
    // though this rig's window shows no times.
    EXPECT_EQ(file.readAll(), "[2026-12-22 21:04] Alice : <b>x</b>\n");

    // The folder "missing" does not exist, so the file cannot be created. The save must still
    // finish and answer false.
    EXPECT_FALSE(
        savedOnceTold(rig.main->saveLogTo(dir.filePath(QStringLiteral("missing/evening.txt")))));
    ASSERT_FALSE(rig.station.state().chatLines().empty());
    // The notice must already be the newest line when the future has finished, as nothing waits
    // for it here.
    const LogLine& last = rig.station.state().chatLines().back();
    EXPECT_EQ(last.kind, LogLineKind::Notice);
    EXPECT_TRUE(last.text.starts_with("ログを保存できません: ")) << last.text;
}

TEST(MainWindowAttention, UnreadLinesCountInTheTitleUntilTheWindowIsActive) {
    LogRig rig;
    // The rig does not show the window, so every line said now counts as unread. If the window
    // were active, the title would never get a number.
    ASSERT_FALSE(rig.main->isActiveWindow());
    rig.say("Alice : one");
    rig.say("Alice : two");
    rig.say("Alice : three");
    EXPECT_EQ(rig.main->windowTitle(), "(3) tablelink");
    rig.main->show();
    rig.main->activateWindow();
    // The window system activates a window in its own time, so the title is read only after that
    // has happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.main.get()));
    EXPECT_EQ(rig.main->windowTitle(), "tablelink");
    // In an active window a new line is read as it comes and must not start the count again.
    rig.say("Alice : read at once");
    EXPECT_EQ(rig.main->windowTitle(), "tablelink");
}

} // namespace
} // namespace tablelink
