/*
 * Sends key events to a line edit that an AddressKeyFilter watches, then compares the text that
 * got through and the number of beeps. Characters of an address and editing shortcuts must pass
 * silently; other keys must beep once and leave the text alone.
 */
#include "ui/address_key_filter.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "doubles/counting_beep.h"

namespace tablelink {
namespace {

// Built anew for each test, so text and count start empty. The order matters: the filter takes
// both other members, and `beep`, declared first, is destroyed after `field`.
struct AddressField : ::testing::Test {
    fakes::CountingBeep beep;
    QLineEdit field;
    AddressKeyFilter* filter = new AddressKeyFilter(&field, beep);
};

TEST_F(AddressField, TakesIpv4NamesAndIpv6LiteralsSilently) {
    for (const char* address :
         {"192.168.0.10", "localhost", "Table-1.example_org", "[fe80::1%eth0]", "2001:DB8::1"}) {
        field.clear();
        QTest::keyClicks(&field, address);
        EXPECT_EQ(field.text(), address);
    }
    // The field still holds the last address of the loop, so Backspace takes off its final "1".
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "2001:DB8::");
    EXPECT_EQ(beep.count, 0);
}

TEST_F(AddressField, OtherCharactersBeepAndAreDropped) {
    // The space, the slash and the comma are refused, one beep each, and the four letters close
    // up.
    QTest::keyClicks(&field, "a b/c,d");
    EXPECT_EQ(field.text(), "abcd");
    EXPECT_EQ(beep.count, 3);
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    for (Key k : {Key{Qt::Key_Return, {}}, Key{Qt::Key_Escape, {}},
                  Key{Qt::Key_B, Qt::ControlModifier}, Key{Qt::Key_Plus, {}}}) {
        // Reset for each key, so the count of 1 belongs to this key alone.
        beep.count = 0;
        QTest::keyClick(&field, k.key, k.mods);
        EXPECT_EQ(beep.count, 1) << k.key;
        EXPECT_EQ(field.text(), "abcd") << k.key;
    }
}

// Ctrl+A followed by typing replaces the text; before, the filter ate Ctrl+A and the typing was
// appended to the old address.
TEST_F(AddressField, EditingShortcutsWorkAndNeverBeep) {
    field.setText("127.0.0.1");
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&field, "localhost");
    EXPECT_EQ(field.text(), "localhost");

    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "localhost");
    // End drops the selection left by Ctrl+A; without it the paste would replace the text instead
    // of doubling it.
    QTest::keyClick(&field, Qt::Key_End);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), "localhostlocalhost");
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field.text(), "localhost");
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field.text(), "localhostlocalhost");
    // Undone once more, so that Ctrl+Y, the second way to redo, has something to bring back.
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(field.text(), "localhostlocalhost");
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "localhostlocalhost");
    // The count was never reset, so this covers all the shortcuts and typing above.
    EXPECT_EQ(beep.count, 0);
}

} // namespace
} // namespace tablelink
