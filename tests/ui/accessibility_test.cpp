// A screen reader's view of the windows: every control that takes the focus has a name (its
// buddy label's, or its own where the design shows no label), and the text of the chat log and
// the chat entry follows Ctrl +, Ctrl − and Ctrl 0, kept for the next run; the chat log, which
// draws its lines itself, reads as a list of them and as one text, and tells what comes and goes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include "station_rig.h"
#include "ui/character_dock.h"
#include "ui/character_editor.h"
#include "ui/chat_log_accessible.h"
#include "ui/chat_log_view.h"
#include "ui/password_prompt.h"
#include "ui/settings_store.h"
#include "ui/text_zoom.h"

namespace tablelink {
namespace {

using uitest::StationRig;

// The controls Tab reaches in `window` that a screen reader could not name.
QStringList unnamedControls(QWidget& window) {
    // findChildren() returns descendants without the window itself, so the window is put in front
    // of them: it could take the focus too.
    QStringList unnamed;
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        // Controls of a nested window are left to that window's own check. isVisibleTo() asks
        // whether the widget would show if `window` did, so windows that are not on screen can be
        // checked as well.
        if (widget->window() != &window || !(widget->focusPolicy() & Qt::TabFocus) ||
            !widget->isVisibleTo(&window))
            continue;
        // A widget without an accessible interface counts as unnamed, and so does one whose name
        // is nothing but spaces.
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(widget);
        if (shown == nullptr || shown->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 %2").arg(
                QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    }
    return unnamed;
}

TEST(Accessibility, EveryControlThatTakesTheFocusHasAName) {
    StationRig rig;
    rig.main->characterDock().show(); // the panel's controls as well
    CharacterEditor editor(Character{}, rig.main.get());
    PasswordPrompt prompt(rig.main.get(), {PasswordKind::Table, PasswordTrouble::Missing},
                          QStringLiteral("127.0.0.1:2000"), false);
    for (QWidget* window :
         {static_cast<QWidget*>(rig.main.get()), static_cast<QWidget*>(rig.dialog),
          static_cast<QWidget*>(rig.screen.get()), static_cast<QWidget*>(&editor),
          static_cast<QWidget*>(&prompt)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        // Comparing with an empty list, rather than checking a count, makes a failure print the
        // class and object name of each control at fault.
        EXPECT_EQ(unnamedControls(*window), QStringList{});
    }
    // The dialog's captions are their fields' labels: a click on one focuses its field.
    for (const char* label :
         {"L_IP", "L_Port", "L_UsrN", "L_Enc", "L_System", "L_Pass", "L_GMPass"})
        EXPECT_NE(rig.dialog->findChild<QLabel*>(QString::fromLatin1(label))->buddy(), nullptr)
            << label;
    EXPECT_EQ(rig.control<QLabel>("Label1")->buddy(), rig.control<QWidget>("C_GM"));
}

TEST(Accessibility, TheLogAndTheEntryZoomAndTheNextRunKeepsTheSize) {
    // The settings live in a file of this test's own, which goes with the directory. Both are
    // declared before the rigs and so outlive the windows that use the store.
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("tablelink.conf")));
    const auto sizeOf = [](const StationRig& rig, const char* name) {
        return rig.control<QWidget>(name)->font().pointSizeF();
    };
    StationRig rig;
    rig.main->useSettings(store);
    const qreal normal = rig.main->font().pointSizeF();
    // pointSizeF() is -1 for a font sized in pixels; the sums in points below would then mean
    // nothing, so the test stops here.
    ASSERT_GT(normal, 0);
    // Taken before any zoom, as the height that the reset must bring back.
    const int designedHeight = rig.control<QLineEdit>("Edit1")->height();
    ASSERT_EQ(sizeOf(rig, "Memo1"), normal);
    QAction* larger = rig.main->findChild<QAction*>(QStringLiteral("ZoomIn"));
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(larger->shortcut(), QKeySequence(QKeySequence::ZoomIn));
    for (int i = 0; i < 6; ++i)
        larger->trigger();
    // One step is one point: six steps take a 9-point font to 15.
    EXPECT_EQ(sizeOf(rig, "Memo1"), normal + 6);
    EXPECT_EQ(sizeOf(rig, "Edit1"), normal + 6);
    EXPECT_EQ(rig.control<QWidget>("E_UsrN")->font().pointSizeF(), normal); // the rest stays
    // The entry's height limit has to rise with its font, or the larger text would be cut off; the
    // reset must restore the limit exactly.
    EXPECT_GT(rig.control<QLineEdit>("Edit1")->maximumHeight(), designedHeight);
    rig.main->findChild<QAction*>(QStringLiteral("ZoomReset"))->trigger();
    EXPECT_EQ(sizeOf(rig, "Memo1"), normal);
    EXPECT_EQ(rig.control<QLineEdit>("Edit1")->maximumHeight(), designedHeight);
    // The zoom is at 0 after the reset, so this leaves it at -1, a value the next window could not
    // show by default.
    rig.main->findChild<QAction*>(QStringLiteral("ZoomOut"))->trigger();
    EXPECT_EQ(sizeOf(rig, "Edit1"), normal - 1);

    // The first rig is still alive here, so the step must have reached the store when the zoom
    // changed, not when the window was destroyed.
    StationRig next;
    next.main->useSettings(store);
    EXPECT_EQ(next.main->textZoom().step(), -1);
    EXPECT_EQ(sizeOf(next, "Memo1"), normal - 1);
    EXPECT_EQ(sizeOf(next, "Edit1"), normal - 1);
}

// What the log told a screen reader.
struct Told {
    QAccessible::Event type;
    // -1 for text inserted or removed, where `position` tells the place instead.
    int child;
    int position; // of a text inserted or removed, or the cursor's
    QString text;
};
// Filled by keepTold() and read through toldOf(). The test clears it before each action, so that
// the counts cover that action alone.
std::vector<Told> told;

void keepTold(QAccessibleEvent* event) {
    // Starts from what any event has, then the casts pick out the kinds that carry text or a
    // cursor. For insertions and removals `position` is where the text changed, not where the
    // cursor stands.
    Told entry{event->type(), event->child(), -1, {}};
    if (auto* inserted = dynamic_cast<QAccessibleTextInsertEvent*>(event))
        entry = {event->type(), -1, inserted->changePosition(), inserted->textInserted()};
    else if (auto* removed = dynamic_cast<QAccessibleTextRemoveEvent*>(event))
        entry = {event->type(), -1, removed->changePosition(), removed->textRemoved()};
    else if (auto* selected = dynamic_cast<QAccessibleTextSelectionEvent*>(event))
        entry.position = selected->cursorPosition();
    told.push_back(entry);
}

// Returns copies in the order they were told, so a result stays usable after `told` is cleared.
std::vector<Told> toldOf(QAccessible::Event type) {
    std::vector<Told> found;
    for (const Told& entry : told)
        if (entry.type == type)
            found.push_back(entry);
    return found;
}

TEST(Accessibility, TheChatLogReadsAsItsLinesAndTellsWhatComesAndGoes) {
    // A fixed time makes the stamps predictable: 12:03:00 reads as "[12:03] ", eight characters in
    // front of each line.
    constexpr LocalTime noon{2026, 12, 22, 12, 3, 0};
    ChatLogView view;
    view.setAccessibleName(QStringLiteral("Chat log"));
    view.resize(400, 300);
    view.show();
    // The checks of rectangles and points below need a window that is really laid out on the
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.appendLine({noon, "花子 : こんにちは", {}});
    view.appendLine({noon, "Bob : hi", {}});
    view.flushLines();

    QAccessibleInterface* log = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->text(QAccessible::Name), "Chat log");
    EXPECT_EQ(log->role(), QAccessible::List);
    EXPECT_TRUE(log->state().readOnly);
    ASSERT_GE(log->childCount(), 2);
    QAccessibleInterface* first = log->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(QAccessible::Name), QString::fromUtf8("[12:03] 花子 : こんにちは"));
    EXPECT_EQ(log->child(1)->text(QAccessible::Name), "[12:03] Bob : hi");
    EXPECT_EQ(log->indexOfChild(log->child(1)), 1);
    EXPECT_EQ(first->parent(), log);
    // Accessible rectangles are in screen coordinates, so the view's own rectangle is mapped to
    // the screen before the two are compared.
    EXPECT_TRUE(QRect(view.mapToGlobal(QPoint()), view.size()).contains(first->rect()));
    EXPECT_EQ(log->childAt(first->rect().center().x(), first->rect().center().y()), first);

    QAccessibleTextInterface* text = log->textInterface();
    ASSERT_NE(text, nullptr);
    // The lines are joined by one line feed, with none after the last. The first line has 18
    // characters, its line feed is at offset 18, the second line starts at 19 and "Bob" at 27.
    const QString both = QString::fromUtf8("[12:03] 花子 : こんにちは\n[12:03] Bob : hi");
    EXPECT_EQ(text->characterCount(), both.size());
    EXPECT_EQ(text->text(0, text->characterCount()), both);
    int start = -1;
    int end = -1;
    // trimmed() lets the check hold whether or not the line comes with its line feed.
    EXPECT_EQ(
        text->textAtOffset(both.indexOf("Bob"), QAccessible::LineBoundary, &start, &end).trimmed(),
        "[12:03] Bob : hi");
    const int bob = static_cast<int>(both.indexOf("Bob"));
    // A round trip: the middle of the character's rectangle must lead back to the same offset.
    EXPECT_EQ(text->offsetAtPoint(text->characterRect(bob).center()), bob);

    // The user's selection is the text's, either way.
    view.select(1, 8, 1, 11);
    EXPECT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(both.mid(start, end - start), "Bob");
    // The other direction: the first argument is the selection's index, and offsets 0 to 7 cover
    // the stamp without the space after it.
    text->setSelection(0, 0, 7);
    EXPECT_EQ(view.selectedText(), "[12:03]");

    told.clear();
    // Installed only now, so the lines and selections made above are not in `told`.
    setChatLogAccessibilityRecipient(keepTold);
    view.appendLine({noon, "Carol : 3", {}});
    view.flushLines();
    const std::vector<Told> inserted = toldOf(QAccessible::TextInserted);
    ASSERT_EQ(inserted.size(), 1u);
    // The new text goes in at the old end, offset 35, and brings the line feed in front of it,
    // because the last line had none.
    EXPECT_EQ(inserted[0].position, both.size());
    EXPECT_EQ(inserted[0].text, "\n[12:03] Carol : 3");
    ASSERT_EQ(toldOf(QAccessible::ObjectCreated).size(), 1u);
    EXPECT_EQ(toldOf(QAccessible::ObjectCreated)[0].child, 2);

    // The oldest line goes: the text and the children start at the next one.
    told.clear();
    // Three lines are held, so one goes. Its line feed goes with it, this time the one after the
    // line, so that the remaining text starts directly with a stamp.
    view.keepNewestLines(2);
    view.flushLines();
    const std::vector<Told> removed = toldOf(QAccessible::TextRemoved);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].position, 0);
    EXPECT_EQ(removed[0].text, QString::fromUtf8("[12:03] 花子 : こんにちは\n"));
    // The interface fetched earlier is asked again after its line has gone: it must still exist
    // and report itself invalid, since a screen reader may hold on to it.
    EXPECT_FALSE(first->isValid()) << "the line that went";
    EXPECT_EQ(log->child(0)->text(QAccessible::Name), "[12:03] Bob : hi");
    EXPECT_EQ(text->text(0, text->characterCount()), "[12:03] Bob : hi\n[12:03] Carol : 3");

    told.clear();
    view.select(0, 0, 0, 3);
    ASSERT_EQ(toldOf(QAccessible::TextSelectionChanged).size(), 1u);
    EXPECT_EQ(toldOf(QAccessible::TextSelectionChanged)[0].position, 3);

    told.clear();
    // No flushLines() follows, so the removal must be told within this call, and as one event for
    // both lines.
    view.clearLines();
    ASSERT_EQ(toldOf(QAccessible::TextRemoved).size(), 1u);
    EXPECT_EQ(toldOf(QAccessible::TextRemoved)[0].text, "[12:03] Bob : hi\n[12:03] Carol : 3");
    EXPECT_EQ(text->characterCount(), 0);
    // Detaches keepTold(), so that logs in later tests do not add to `told`.
    setChatLogAccessibilityRecipient(nullptr);
}

} // namespace
} // namespace tablelink
