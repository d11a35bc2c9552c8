// `tablelink roll`: the result text on standard output, or nothing there and the reason on
// standard error.
#include "game_system_examples.h"
#include "run_tablelink.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tablelink::test {
namespace {

// One run and all it must leave behind. The arguments are those after `roll`, and both output
// texts are compared whole, line ends included.
struct RollRun {
    QStringList arguments;
    int exitCode;
    QString out;
    QString err;
};

// GoogleTest finds this by argument-dependent lookup and shows a failing case as its command line.
void PrintTo(const RollRun& c, std::ostream* os) {
    *os << c.arguments.join(' ').toStdString();
}

class RollCommand : public ::testing::TestWithParam<RollRun> {};

TEST_P(RollCommand, PrintsTheResultTextOrExitsOneWithNothingPrinted) {
    const TablelinkRun run = runTablelink(QStringList{"roll"} + GetParam().arguments);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, GetParam().err);
}

// The values after --dice stand in for the dice in the order they are rolled: 5,3 gives 8, which
// meets >=7, and 4,1 gives one value to each of the two repeats. For a choice the value is a
// position, so 2 picks b. A text that is no command gets two lines on standard error, the refusal
// and then a hint; a count beyond its limit or an unusable dice value gets one. In the 3D6 case
// two values are given for three dice, so the third has none.
INSTANTIATE_TEST_SUITE_P(
    Commands, RollCommand,
    ::testing::Values(
        RollRun{{"2D6>=7 attack", "--dice", "5,3"}, 0, "(2D6>=7) ＞ 8[5,3] ＞ 8 ＞ 成功\n", ""},
        RollRun{{"Ｓｘ２　１Ｄ６", "--dice", "4,1"}, 0, "#1 (1D6) ＞ 4\n#2 (1D6) ＞ 1\n", ""},
        RollRun{{"choice[a,b,c]", "--dice", "2"}, 0, "(choice[a,b,c]) ＞ b\n", ""},
        RollRun{{"hello"},
                1,
                "",
                "tablelink: roll: not a dice command: hello\n"
                "tablelink: roll: 'hello' begins no dice command: a command is dice (2D6, "
                "1D100<=50, 3B6>=4, 5D10KH3, D66), choice[...], C(...), x3 before one, or S "
                "before one for a secret roll; the text after the first blank is a comment\n"},
        RollRun{{"OPEN#3"},
                1,
                "",
                "tablelink: roll: not a dice command: OPEN#3\n"
                "tablelink: roll: OPEN#N reveals secret roll N at a table; it rolls nothing\n"},
        RollRun{{"CC<=50"},
                1,
                "",
                "tablelink: roll: not a dice command: CC<=50\n"
                "tablelink: roll: it is a command of the game system Cthulhu: tablelink roll "
                "--system Cthulhu 'CC<=50'\n"},
        RollRun{{" 2D6"},
                1,
                "",
                "tablelink: roll: not a dice command:  2D6\n"
                "tablelink: roll: a command stands at the very start of the text, and this one "
                "starts with a blank\n"},
        RollRun{{"201D6"}, 1, "", "tablelink: ダイスは一度に200個までです\n"},
        RollRun{{"x21 1D6"}, 1, "", "tablelink: 繰り返しは1回から20回までです\n"},
        RollRun{{"3D6", "--dice", "1,2"},
                1,
                "",
                "tablelink: --dice: ダイスの値が足りません (2個しかありません)\n"},
        RollRun{{"1D6", "--dice", "7"},
                1,
                "",
                "tablelink: --dice: 1番目のダイスの値 7 は D6 の目ではありません\n"}));

// The dice are unknown here, so the test checks the form of the line and its sum instead of a
// fixed text.
TEST(RollCommandSource, WithoutDiceRollsTheSystemsSource) {
    const TablelinkRun run = runTablelink({"roll", "3D6"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    const QString& out = run.out;
    // The \1 makes the closing total repeat the first one, as in "(3D6) ＞ 11[2,4,5] ＞ 11", and
    // each die must lie between 1 and 6.
    const auto match =
        QRegularExpression(
            QString::fromUtf8(R"(^\(3D6\) ＞ (\d+)\[([1-6]),([1-6]),([1-6])\] ＞ \1\n$)"))
            .match(out);
    // This has to stop the test: without a match every capture is empty and converts to 0, and the
    // sum below would hold as 0 = 0 + 0 + 0.
    ASSERT_TRUE(match.hasMatch()) << out.toStdString();
    EXPECT_EQ(match.captured(1).toInt(),
              match.captured(2).toInt() + match.captured(3).toInt() + match.captured(4).toInt());
}

// What a table of each game system shows, the program prints.
TEST(RollCommandSystems, EveryWorkedExamplePrintsItsLineOrIsNoCommand) {
    for (const SystemExample& example : systemExamples()) {
        const QString typed = QString::fromUtf8(example.typed.data(), example.typed.size());
        QStringList arguments{"roll", "--system",
                              QString::fromUtf8(example.system.data(), example.system.size()),
                              typed};
        // Dice 3 and 5 become "--dice 3,5". An example without dice gets no option at all, rather
        // than one with an empty value.
        QStringList values;
        for (const int value : example.dice)
            values << QString::number(value);
        if (!values.isEmpty())
            arguments << "--dice" << values.join(',');
        // A run that does not end in time comes back with exit code -1, which fails in either
        // branch below.
        const TablelinkRun printed = runTablelink(arguments);
        // All examples share one test body, so the trace tells which command a failure belongs to.
        SCOPED_TRACE(arguments.join(' ').toStdString());
        // An empty result marks a text that the system does not take as a command. Only the start
        // of the error is compared, since the reason after it differs from text to text.
        if (example.result.empty()) {
            EXPECT_EQ(printed.exitCode, 1);
            EXPECT_EQ(printed.out, "");
            // The refusal, then why the text reads as chat.
            EXPECT_TRUE(printed.err.startsWith("tablelink: roll: not a dice command: " + typed +
                                               "\ntablelink: roll: "))
                << printed.err.toStdString();
        } else {
            EXPECT_EQ(printed.exitCode, 0);
            EXPECT_EQ(printed.out,
                      QString::fromUtf8(example.result.data(), example.result.size()) + "\n");
            EXPECT_EQ(printed.err, "");
        }
    }
}

// The list is compared whole, so its order, the tab between identifier and name, and the last line
// end all count; a system added to the program needs its line here. An unknown system exits with
// 2, unlike the 1 of a text that is no command.
TEST(RollCommandSystems, ListsEverySystemWithItsNameAndRefusesAnUnknownOne) {
    const TablelinkRun listed = runTablelink({"roll", "--list-systems"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out, QString::fromUtf8("Cthulhu\tクトゥルフ神話TRPG\n"
                                            "Cthulhu7th\t新クトゥルフ神話TRPG\n"
                                            "DoubleCross\tダブルクロス2nd,3rd\n"
                                            "ShinobiGami\tシノビガミ\n"
                                            "Insane\tインセイン\n"
                                            "Emoklore\tエモクロアTRPG\n"));
    const TablelinkRun unknown = runTablelink({"roll", "--system", "Nope", "2D6"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("--system")) << unknown.err.toStdString();
}

} // namespace
} // namespace tablelink::test
