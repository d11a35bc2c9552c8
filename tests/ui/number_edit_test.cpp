/*
 * Tests a number entry field from two sides: how text turns into a value and back, and what
 * becomes of a key press on its way to the text. The shared fixture pairs a field using a point as
 * separator with a counting beep and a list of the characters handed to the key handler. A
 * rejected key therefore shows as one beep and no list entry, an accepted one as an entry and no
 * beep, and a key that types nothing as neither. The separator is given at construction, so the
 * tests for a comma build their own field.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <vector>

#include "doubles/counting_beep.h"
#include "ui/fixed_point.h"
#include "ui/number_edit.h"

namespace tablelink {
namespace {

using fakes::CountingBeep;

// The field takes the beep in its constructor, so beep has to stay declared before edit: members
// are built in that order and destroyed in reverse.
struct NumEditFixture : ::testing::Test {
    CountingBeep beep;
    NumberEdit edit{nullptr, beep, U'.'};
    std::vector<char32_t> raised; // characters that reached OnKeyPress

    // The handler gets its character by reference and leaves it as it is, so recording does not
    // alter what is typed.
    NumEditFixture() {
        edit.setOnKeyPress([this](char32_t& key) { raised.push_back(key); });
    }
};

TEST_F(NumEditFixture, NewFieldShowsZeroRightAligned) {
    EXPECT_EQ(edit.text(), "0");
    EXPECT_EQ(edit.value(), 0.0L);
    EXPECT_EQ(edit.textAlignment(), NumberEdit::TextAlignment::RightJustify);
    // The mask covers the absolute flag as well as the side, and drops the vertical part, which
    // this test leaves open.
    EXPECT_EQ(edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
    EXPECT_FALSE(edit.integerOnly());
}

// Serves both directions: the reading test sets the text and expects the value, the writing test
// sets the value and expects the text.
struct ValueCase {
    const char* text;
    long double value;
};

TEST(NumEditValue, ReadsTextWithEitherSeparator) {
    // Text that is no number reads as 0 without an error, and so does one beyond
    // 922337203685477.5807. Spaces around the number are allowed, a leading tab is not. Four
    // decimals are kept and a tie goes to the even digit: 0.00015 becomes 0.0002, but 0.00025 also
    // becomes 0.0002 and 0.00005 becomes 0.
    const ValueCase withPoint[] = {{"", 0},
                                   {"abc", 0},
                                   {"+", 0},
                                   {".", 0},
                                   {" 12 ", 12},
                                   {"02000", 2000},
                                   {"1e3", 1000},
                                   {"1,000", 0},
                                   {"12-3", 0},
                                   {"\t12", 0},
                                   {"0.00005", 0},
                                   {"0.00015", 0.0002L},
                                   {"0.00025", 0.0002L},
                                   {"922337203685477.5807", 922337203685477.5807L},
                                   {"1000000000000000", 0}};
    // With a comma as separator the point is no longer part of a number, so "1.5" gives 0 rather
    // than 1.5 or 15.
    const ValueCase withComma[] = {{"1,5", 1.5L}, {"1.5", 0}, {"-0,25", -0.25L}};
    CountingBeep beep;
    // Both entries must have the same pair type to form one braced list, so the arrays, which
    // differ in length, are copied into vectors.
    for (auto [separator, cases] :
         {std::pair{U'.', std::vector<ValueCase>(std::begin(withPoint), std::end(withPoint))},
          std::pair{U',', std::vector<ValueCase>(std::begin(withComma), std::end(withComma))}}) {
        NumberEdit edit(nullptr, beep, separator);
        for (const ValueCase& c : cases) {
            edit.setText(QString::fromUtf8(c.text));
            EXPECT_EQ(edit.value(), c.value) << '"' << c.text << '"';
        }
    }
}

TEST(NumEditValue, WritesTextWithEitherSeparator) {
    // Writing rounds to four decimals and pads nothing: 1234.56789 becomes 1234.5679. A negative
    // value that rounds to zero loses its sign too, so "-0" is not shown.
    const ValueCase withPoint[] = {{"2000", 2000},
                                   {"1.5", 1.5L},
                                   {"-0.25", -0.25L},
                                   {"1234.5679", 1234.56789L},
                                   {"0", -0.00001L}};
    CountingBeep beep;
    NumberEdit point(nullptr, beep, U'.');
    for (const ValueCase& c : withPoint) {
        point.setValue(c.value);
        EXPECT_EQ(point.text(), c.text);
    }
    point.setValue(2000);
    EXPECT_EQ(point.value(), 2000.0L);

    NumberEdit comma(nullptr, beep, U',');
    comma.setValue(-1.5L);
    EXPECT_EQ(comma.text(), "-1,5");
    EXPECT_EQ(comma.value(), -1.5L);
}

TEST_F(NumEditFixture, WritingOutOfRangeRaisesAndKeepsText) {
    edit.setText("12");
    // Reading a number this large gives 0, but writing it throws, and the throw has to come before
    // the text is touched.
    EXPECT_THROW(edit.setValue(1e15L), InvalidOperation);
    EXPECT_EQ(edit.text(), "12");
}

TEST_F(NumEditFixture, TypedCharactersOfANumberPass) {
    // A new field holds "0", which would otherwise stay in front of the typed characters.
    edit.clear();
    QTest::keyClicks(&edit, "-12.5+");
    EXPECT_EQ(edit.text(), "-12.5+");
    EXPECT_EQ(edit.value(), 0.0L); // typing checks characters, not the number
    EXPECT_EQ(beep.count, 0);
    EXPECT_EQ(raised, (std::vector<char32_t>{U'-', U'1', U'2', U'.', U'5', U'+'}));
}

TEST_F(NumEditFixture, RejectedCharacterBeepsOnceAndSkipsOnKeyPress) {
    edit.setText("12");
    struct Key {
        Qt::Key key;
        const char* name;
    };
    // The key filter is narrower than the reader: " 12 " and "1e3" read as numbers when set as
    // text, yet a space or an E cannot be typed. Return and Enter carry a character as well, so
    // they beep like a letter.
    for (Key k : {Key{Qt::Key_A, "letter"}, Key{Qt::Key_Space, "space"},
                  Key{Qt::Key_E, "exponent letter"}, Key{Qt::Key_Comma, "comma"},
                  Key{Qt::Key_Return, "carriage return"}, Key{Qt::Key_Enter, "keypad enter"}}) {
        beep.count = 0;
        QTest::keyClick(&edit, k.key);
        EXPECT_EQ(beep.count, 1) << k.name;
        EXPECT_EQ(edit.text(), "12") << k.name;
    }
    for (const char* typed : {"é", "€", "\xE3\x81\x82"}) { // codes above 127, a double-byte letter
        beep.count = 0;
        // The character travels as the text of the event while the key code says nothing, so the
        // filter has to judge by the text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                        QString::fromUtf8(typed));
        QApplication::sendEvent(&edit, &press);
        EXPECT_EQ(beep.count, 1) << typed;
    }
    EXPECT_EQ(edit.text(), "12");
    EXPECT_TRUE(raised.empty());
}

TEST_F(NumEditFixture, ControlCharactersReachOnKeyPressAndWork) {
    edit.setText("123");
    edit.setCursorPosition(3);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "12");
    // An editing shortcut goes to the field as it is, not through the key handler.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.selectedText(), "12");
    QTest::keyClick(&edit, Qt::Key_Escape);
    // Backspace arrives as 8 and Escape as 27. Select All leaves no entry, since the shortcut
    // passes the handler by.
    EXPECT_EQ(raised, (std::vector<char32_t>{8, 27}));
    EXPECT_EQ(beep.count, 0);
}

TEST_F(NumEditFixture, KeysThatTypeNothingAreNotFiltered) {
    edit.setText("123");
    edit.setCursorPosition(3);
    // Home puts the cursor before the 1 and Delete leaves "23"; Right steps over the 2 and Delete
    // takes the 3. Unlike Backspace, Delete does not reach the handler.
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "2");
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(beep.count, 0);
}

TEST_F(NumEditFixture, OnKeyPressCanDropOrReplace) {
    edit.clear();
    // Setting the character to 0 drops it, and any other value is typed in its place: "1+-" gives
    // 1, nothing and 9. Both signs pass the filter first, or the handler would not see them.
    edit.setOnKeyPress([](char32_t& key) {
        if (key == U'+') {
            key = 0;
        } else if (key == U'-') {
            key = U'9';
        }
    });
    QTest::keyClicks(&edit, "1+-");
    EXPECT_EQ(edit.text(), "19");
    EXPECT_EQ(beep.count, 0); // a handler's rejection is the handler's to sound
}

TEST(NumEditSeparator, CommaLocaleTypesCommaNotPoint) {
    CountingBeep beep;
    NumberEdit edit(nullptr, beep, U',');
    edit.clear();
    QTest::keyClicks(&edit, "1.,5");
    EXPECT_EQ(edit.text(), "1,5");
    EXPECT_EQ(beep.count, 1);
    EXPECT_EQ(edit.value(), 1.5L);
}

TEST_F(NumEditFixture, IntegerOnlyRejectsSeparatorButReadsFractions) {
    // The setting narrows typing only: text set by the program keeps its fraction. When typing
    // "2.5" the separator alone is refused, so the digits around it join to 25.
    edit.setIntegerOnly(true);
    edit.setText("1.5");
    EXPECT_EQ(edit.value(), 1.5L);
    edit.clear();
    QTest::keyClicks(&edit, "2.5");
    EXPECT_EQ(edit.text(), "25");
    EXPECT_EQ(beep.count, 1);
}

TEST_F(NumEditFixture, AlignmentFollowsLayoutDirection) {
    struct Case {
        NumberEdit::TextAlignment alignment;
        Qt::Alignment leftToRight;
        Qt::Alignment rightToLeft;
    };
    using A = NumberEdit::TextAlignment;
    for (Case c : {Case{A::LeftJustify, Qt::AlignLeft, Qt::AlignRight},
                   Case{A::RightJustify, Qt::AlignRight, Qt::AlignLeft},
                   Case{A::Center, Qt::AlignHCenter, Qt::AlignHCenter}}) {
        // The round before ended right to left, so the direction is put back first.
        edit.setLayoutDirection(Qt::LeftToRight);
        edit.setTextAlignment(c.alignment);
        // Absolute, so that the side does not flip again when painted right to left.
        EXPECT_EQ(edit.alignment() & Qt::AlignHorizontal_Mask, c.leftToRight | Qt::AlignAbsolute);
        // The alignment is not written again here: the field has to swap sides by itself when its
        // direction changes.
        edit.setLayoutDirection(Qt::RightToLeft);
        EXPECT_EQ(edit.alignment() & Qt::AlignHorizontal_Mask, c.rightToLeft | Qt::AlignAbsolute);
    }
}

TEST_F(NumEditFixture, WritingTheSameAlignmentDoesNothing) {
    // Goes to the base class directly, so the field still remembers RightJustify. Writing
    // RightJustify again then leaves the left side standing, which shows that an equal value is
    // not applied anew, while Center is.
    edit.QLineEdit::setAlignment(Qt::AlignLeft);
    edit.setTextAlignment(NumberEdit::TextAlignment::RightJustify);
    EXPECT_EQ(edit.alignment(), Qt::AlignLeft);
    edit.setTextAlignment(NumberEdit::TextAlignment::Center);
    EXPECT_EQ(edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter | Qt::AlignAbsolute);
}

} // namespace
} // namespace tablelink
