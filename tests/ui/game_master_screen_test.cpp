// The game master screen's list of secret results and its reveal buttons.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

#include "core/wire/closed_message.h"
#include "doubles/fixed_clock.h"
#include "station_rig.h"

namespace tablelink {
namespace {

using uitest::StationRig;

class GameMasterScreenList : public testing::Test {
protected:
    void SetUp() override {
        // The clock is in place before any line arrives, since each row shows the time of its
        // receipt. Game master mode is granted after joining, as a server's message would do it.
        rig.station.state().setClock(clock);
        rig.join();
        rig.client.deliver(command::GMMode, "True");
    }
    void receive(const std::string& line) { rig.client.deliver(command::Message, line); }
    QTreeWidget* list() const { return rig.screen->findChild<QTreeWidget*>("SecretResults"); }
    QStringList row(int index) const {
        QStringList texts;
        for (int column = 0; column < 6; ++column)
            texts.append(list()->topLevelItem(index)->text(column));
        return texts;
    }
    // The number is the one in the result's tag, not a row index; the pointer is null when no such
    // button exists.
    QPushButton* button(int number) const {
        return rig.screen->findChild<QPushButton*>(QStringLiteral("Reveal%1").arg(number));
    }

    // Declared before rig and therefore destroyed after it: the station goes on reading this
    // clock, as the later advance shows in the row times.
    FixedClock clock{LocalTime{2026, 12, 22, 21, 4, 7}};
    StationRig rig;
};

// Alice's own line adds no row but supplies the remark beside her result. The two lines tagged #3
// share one row, their results joined by a line break and the sender's repeat number dropped.
// Advancing 53 seconds takes 21:04:07 to 21:05:00.
TEST_F(GameMasterScreenList, ListsTheSecretResultsReceivedNewestFirst) {
    receive("Alice : S2D6 聞き耳（こっそり）");
    receive("DiceBot : Alice (S2D6) ＞ 8[5,3] ＞ 8 [シークレット #1]");
    receive("DiceBot : Bob (シークレットダイス #2)"); // went to another game master
    clock.advance(std::chrono::seconds(53));
    receive("DiceBot : GM #1 (S1D100<=50) ＞ 23 ＞ 成功 [シークレット #3]");
    receive("DiceBot : GM #2 (S1D100<=50) ＞ 77 ＞ 失敗 [シークレット #3]");

    ASSERT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(row(0), (QStringList{"21:05:00", "GM", "S1D100<=50",
                                   QString::fromUtf8("23 ＞ 成功\n77 ＞ 失敗"), "", "#3"}));
    EXPECT_EQ(row(1), (QStringList{"21:04:07", "Alice", "S2D6", QString::fromUtf8("8[5,3] ＞ 8"),
                                   QString::fromUtf8("聞き耳（こっそり）"), "#1"}));
    EXPECT_EQ(button(2), nullptr);
}

// The result takes the colour the chat log gives its verdict.
TEST_F(GameMasterScreenList, AResultIsColouredByItsVerdict) {
    receive("DiceBot : Alice (1D100<=60) ＞ 1 ＞ 決定的成功/スペシャル [シークレット #1]");
    receive("DiceBot : Alice (1D100<=60) ＞ 99 ＞ 失敗 [シークレット #2]");
    receive("DiceBot : Alice (1d100<=70,30) ＞ 31[成功,失敗] ＞ 部分的成功 [シークレット #3]");
    receive("DiceBot : Alice (2D6) ＞ 8[5,3] ＞ 8 [シークレット #4]");
    ASSERT_EQ(list()->topLevelItemCount(), 4);
    // Newest first turns the order round: row 0 is #4 without a verdict, row 1 the partial
    // success, row 2 the failure and row 3 the critical success. Column 3 holds the result, and
    // the time in column 0 gives the plain colour.
    const auto colour = [&](int row) { return list()->topLevelItem(row)->foreground(3).color(); };
    const QColor plain = list()->topLevelItem(0)->foreground(0).color();
    EXPECT_EQ(colour(0), plain);
    EXPECT_NE(colour(1), plain);
    EXPECT_NE(colour(2), plain);
    EXPECT_NE(colour(3), plain);
    EXPECT_NE(colour(1), colour(2));
    EXPECT_NE(colour(2), colour(3));
    EXPECT_NE(colour(1), colour(3));
}

TEST_F(GameMasterScreenList, ItsButtonTypesOpenAndTheRevealedLineDisablesIt) {
    receive("DiceBot : Alice (S2D6) ＞ 8[5,3] ＞ 8 [シークレット #1]");
    ASSERT_NE(button(1), nullptr);
    ASSERT_TRUE(button(1)->isEnabled());
    button(1)->click();
    // The request goes out as an ordinary chat line under the user's own name, in the encoded form
    // used on the wire.
    EXPECT_EQ(rig.client.writes().back(), encodeClosedMessage(command::Message, "User 1 : OPEN#1"));

    // The revealed line is matched to the existing row by its number, so it adds no second row.
    receive("DiceBot : Alice (S2D6) ＞ 8[5,3] ＞ 8 [公開 #1]");
    EXPECT_FALSE(button(1)->isEnabled());
    EXPECT_EQ(list()->topLevelItemCount(), 1);
}

TEST_F(GameMasterScreenList, ANewTableStartsAnEmptyList) {
    receive("DiceBot : Alice (S2D6) ＞ 8[5,3] ＞ 8 [シークレット #1]");
    rig.client.raiseDisconnect();
    // Results outlive the connection and are cleared by the next join, in the widget and in the
    // stored entries alike.
    EXPECT_EQ(list()->topLevelItemCount(), 1) << "kept after leaving";
    rig.join();
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_TRUE(rig.screen->results().entries().empty());
}

} // namespace
} // namespace tablelink
