// A screen reader's view of the windows: every control that takes the focus has a name (its
// buddy label's, or its own where the design shows no label), and the text of the chat log and
// the chat entry follows Ctrl +, Ctrl − and Ctrl 0, kept for the next run.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QTemporaryDir>

#include "station_rig.h"
#include "ui/character_dock.h"
#include "ui/character_editor.h"
#include "ui/password_prompt.h"
#include "ui/settings_store.h"
#include "ui/text_zoom.h"

namespace tablelink {
namespace {

using uitest::StationRig;

// The controls Tab reaches in `window` that a screen reader could not name.
QStringList unnamedControls(QWidget& window) {
    QStringList unnamed;
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        if (widget->window() != &window || !(widget->focusPolicy() & Qt::TabFocus) ||
            !widget->isVisibleTo(&window))
            continue;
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
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("tablelink.conf")));
    const auto sizeOf = [](const StationRig& rig, const char* name) {
        return rig.control<QWidget>(name)->font().pointSizeF();
    };
    StationRig rig;
    rig.main->useSettings(store);
    const qreal normal = rig.main->font().pointSizeF();
    ASSERT_GT(normal, 0);
    const int designedHeight = rig.control<QLineEdit>("Edit1")->height();
    ASSERT_EQ(sizeOf(rig, "Memo1"), normal);
    QAction* larger = rig.main->findChild<QAction*>(QStringLiteral("ZoomIn"));
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(larger->shortcut(), QKeySequence(QKeySequence::ZoomIn));
    for (int i = 0; i < 6; ++i)
        larger->trigger();
    EXPECT_EQ(sizeOf(rig, "Memo1"), normal + 6);
    EXPECT_EQ(sizeOf(rig, "Edit1"), normal + 6);
    EXPECT_EQ(rig.control<QWidget>("E_UsrN")->font().pointSizeF(), normal); // the rest stays
    EXPECT_GT(rig.control<QLineEdit>("Edit1")->maximumHeight(), designedHeight);
    rig.main->findChild<QAction*>(QStringLiteral("ZoomReset"))->trigger();
    EXPECT_EQ(sizeOf(rig, "Memo1"), normal);
    EXPECT_EQ(rig.control<QLineEdit>("Edit1")->maximumHeight(), designedHeight);
    rig.main->findChild<QAction*>(QStringLiteral("ZoomOut"))->trigger();
    EXPECT_EQ(sizeOf(rig, "Edit1"), normal - 1);

    StationRig next;
    next.main->useSettings(store);
    EXPECT_EQ(next.main->textZoom().step(), -1);
    EXPECT_EQ(sizeOf(next, "Memo1"), normal - 1);
    EXPECT_EQ(sizeOf(next, "Edit1"), normal - 1);
}

} // namespace
} // namespace tablelink
