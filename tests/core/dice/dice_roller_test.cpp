/*
 * Checks rollDice from the typed text to the finished lines, with a FixedDiceSource in place of
 * chance so that expected lines can be written out in full. Three outcomes are told apart: an
 * empty optional for text that is not a command, an outcome with lines for a roll, and an outcome
 * with a refusal for a command that breaks a limit or cannot be calculated. A parameterized suite
 * covers each of them and also checks how many dice were drawn. The plain tests at the end try the
 * limits from both sides and let errors of the dice source through.
 */
#include "core/dice/dice_roller.h"
#include "core/dice/fixed_dice_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using Lines = std::vector<std::string>;

// Gives an empty string when times is 0 or less. The rows below use it for inputs from 200
// characters up to two million brackets.
std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// A result line holds the command as it was read, the dice, the total and, with a comparison, the
// verdict. 2D6+1 with 2 and 6 gives 8[2,6]+1 and then 9. A single plain die skips the bracketed
// step: 1D6 with 5 is just 5, but 1D6-1 with 3 shows 3[3]-1 before its 2. A target is calculated
// before it is echoed, so 1d6>=1+2 comes back as 1D6>=3, whereas C(...) echoes its expression
// uncalculated.
struct RollCase {
    std::string typed;
    // Plain rolls show the dice in this order, but keep and drop commands show them sorted.
    // 5D10KH3 with 8,2,5,8,3 shows [2,3,5,8,8] and adds the top three, 5+8+8 = 21. DH1 drops one 8
    // and leaves 2+3+5+8 = 18. For choice the die is the position counted from 1, so 2 picks b out
    // of a,b,c.
    std::vector<int> dice; // in the order they are rolled; every one is used
    // One entry per repetition. x3 2D6 takes the dice two at a time and numbers its lines #1 to
    // #3, and x1 is numbered as well.
    Lines lines;
    // Rows that leave this out expect false, so they also check that an ordinary roll is not
    // marked secret.
    bool secret = false;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RollCase. PrintToString quotes the text and escapes unprintable bytes, which keeps rows with
// invalid UTF-8 readable in a failure message.
void PrintTo(const RollCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.typed);
}

class DiceRoll : public testing::TestWithParam<RollCase> {};

// Division in the rows rounds down, not towards zero as int division in C++ does: C(-7/2) and
// C(7/-2) are both -4, and 1D6/-4 with a 3 is -1. The D66 rows join two dice as tens and units: 6
// and 1 give 61, D66A puts the lower die first for 16, and D66D puts the higher one first.
TEST_P(DiceRoll, WritesTheResultOfTheDiceGiven) {
    const RollCase& c = GetParam();
    FixedDiceSource source(c.dice);
    const std::optional<DiceOutcome> outcome = rollDice(c.typed, source);

    // Stops the test here on an empty optional, since the lines below dereference it.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->refusal.has_value());
    // Compares whole lines, so spacing, the full-width separator and the normalized echo of the
    // command are all part of what is checked.
    EXPECT_EQ(outcome->lines, c.lines);
    EXPECT_EQ(outcome->secret, c.secret);
    // The source throws when asked for a die it does not have, so together with this check a
    // command must draw exactly the dice of its row.
    EXPECT_EQ(source.remaining(), 0u);
}

// The rows of the command table, then what dice bots do where it is silent.
INSTANTIATE_TEST_SUITE_P(
    CommandTable, DiceRoll,
    testing::Values(
        RollCase{"2D6", {5, 3}, {"(2D6) ＞ 8[5,3] ＞ 8"}}, RollCase{"1D6", {5}, {"(1D6) ＞ 5"}},
        RollCase{"2D6+1", {2, 6}, {"(2D6+1) ＞ 8[2,6]+1 ＞ 9"}},
        RollCase{"1D8+1D4-2", {6, 3}, {"(1D8+1D4-2) ＞ 6[6]+3[3]-2 ＞ 7"}},
        RollCase{"2D6>=7", {3, 4}, {"(2D6>=7) ＞ 7[3,4] ＞ 7 ＞ 成功"}},
        RollCase{"2D6>=7", {3, 3}, {"(2D6>=7) ＞ 6[3,3] ＞ 6 ＞ 失敗"}},
        RollCase{"2D6<=7", {3, 4}, {"(2D6<=7) ＞ 7[3,4] ＞ 7 ＞ 成功"}},
        RollCase{"2D6<=7", {4, 4}, {"(2D6<=7) ＞ 8[4,4] ＞ 8 ＞ 失敗"}},
        RollCase{"2D6>7", {3, 4}, {"(2D6>7) ＞ 7[3,4] ＞ 7 ＞ 失敗"}},
        RollCase{"2D6>7", {4, 4}, {"(2D6>7) ＞ 8[4,4] ＞ 8 ＞ 成功"}},
        RollCase{"2D6<7", {3, 3}, {"(2D6<7) ＞ 6[3,3] ＞ 6 ＞ 成功"}},
        RollCase{"2D6<7", {3, 4}, {"(2D6<7) ＞ 7[3,4] ＞ 7 ＞ 失敗"}},
        RollCase{"2D6=7", {3, 4}, {"(2D6=7) ＞ 7[3,4] ＞ 7 ＞ 成功"}},
        RollCase{"2D6=7", {4, 4}, {"(2D6=7) ＞ 8[4,4] ＞ 8 ＞ 失敗"}},
        RollCase{"2D6<>7", {4, 4}, {"(2D6<>7) ＞ 8[4,4] ＞ 8 ＞ 成功"}},
        RollCase{"2D6<>7", {3, 4}, {"(2D6<>7) ＞ 7[3,4] ＞ 7 ＞ 失敗"}},
        RollCase{"1d6>=1+2", {3}, {"(1D6>=3) ＞ 3 ＞ 成功"}},
        RollCase{"1D100<=50", {23}, {"(1D100<=50) ＞ 23 ＞ 成功"}},
        RollCase{"3B6", {5, 2, 4}, {"(3B6) ＞ 5,2,4"}},
        RollCase{"3B6>=4", {5, 2, 4}, {"(3B6>=4) ＞ 5,2,4 ＞ 成功数2"}},
        RollCase{"5D10KH3", {8, 2, 5, 8, 3}, {"(5D10KH3) ＞ 21[2,3,5,8,8] ＞ 21"}},
        RollCase{"5D10KL3", {8, 2, 5, 8, 3}, {"(5D10KL3) ＞ 10[2,3,5,8,8] ＞ 10"}},
        RollCase{"5D10DH1", {8, 2, 5, 8, 3}, {"(5D10DH1) ＞ 18[2,3,5,8,8] ＞ 18"}},
        RollCase{"5D10DL2", {8, 2, 5, 8, 3}, {"(5D10DL2) ＞ 21[2,3,5,8,8] ＞ 21"}},
        RollCase{"D66", {6, 1}, {"(D66) ＞ 61"}}, RollCase{"D66", {1, 6}, {"(D66) ＞ 16"}},
        RollCase{"D66A", {6, 1}, {"(D66A) ＞ 16"}}, RollCase{"D66D", {1, 6}, {"(D66D) ＞ 61"}},
        RollCase{"choice[a,b,c]", {2}, {"(choice[a,b,c]) ＞ b"}},
        RollCase{"C(10*3+2)", {}, {"c(10*3+2) ＞ 32"}},
        RollCase{
            "x3 2D6",
            {1, 2, 3, 4, 5, 6},
            {"#1 (2D6) ＞ 3[1,2] ＞ 3", "#2 (2D6) ＞ 7[3,4] ＞ 7", "#3 (2D6) ＞ 11[5,6] ＞ 11"}},
        // Where the table is silent.
        RollCase{"2D6*2", {3, 4}, {"(2D6*2) ＞ 7[3,4]*2 ＞ 14"}},
        RollCase{"1D100/10", {99}, {"(1D100/10) ＞ 99[99]/10 ＞ 9"}},
        RollCase{"(2D6+1)*2", {3, 4}, {"((2D6+1)*2) ＞ (7[3,4]+1)*2 ＞ 16"}},
        RollCase{"1D6-10", {3}, {"(1D6-10) ＞ 3[3]-10 ＞ -7"}},
        RollCase{"-1D6+10", {3}, {"(-1D6+10) ＞ -3[3]+10 ＞ 7"}},
        RollCase{"1D6/-4", {3}, {"(1D6/-4) ＞ 3[3]/-4 ＞ -1"}},
        RollCase{"2D6>=-1", {1, 1}, {"(2D6>=-1) ＞ 2[1,1] ＞ 2 ＞ 成功"}},
        RollCase{"2D6>=(10-1)/2", {2, 2}, {"(2D6>=4) ＞ 4[2,2] ＞ 4 ＞ 成功"}},
        RollCase{"1D20KH1", {5}, {"(1D20KH1) ＞ 5[5] ＞ 5"}},
        RollCase{"2D20KH1+5", {17, 4}, {"(2D20KH1+5) ＞ 17[4,17]+5 ＞ 22"}},
        RollCase{"02D06+007", {1, 1}, {"(2D6+7) ＞ 2[1,1]+7 ＞ 9"}},
        RollCase{"2B6+1B10>=5", {1, 5, 9}, {"(2B6+1B10>=5) ＞ 1,5,9 ＞ 成功数2"}},
        RollCase{"3B6>6", {5, 2, 4}, {"(3B6>6) ＞ 5,2,4 ＞ 成功数0"}},
        RollCase{"3B6<>4", {4, 2, 4}, {"(3B6<>4) ＞ 4,2,4 ＞ 成功数1"}},
        RollCase{"1B6", {5}, {"(1B6) ＞ 5"}}, RollCase{"D66A", {3, 3}, {"(D66A) ＞ 33"}},
        RollCase{"choice[剣,槍,斧]", {3}, {"(choice[剣,槍,斧]) ＞ 斧"}},
        RollCase{"choice[only]", {1}, {"(choice[only]) ＞ only"}},
        RollCase{"choice[(a),b]", {1}, {"(choice[(a),b]) ＞ (a)"}},
        RollCase{"CHOICE[A,b]", {1}, {"(choice[A,b]) ＞ A"}},
        RollCase{"C(-7/2)", {}, {"c(-7/2) ＞ -4"}}, RollCase{"C(7/-2)", {}, {"c(7/-2) ＞ -4"}},
        RollCase{"C(1-5)", {}, {"c(1-5) ＞ -4"}},
        RollCase{"C((1+2)*(3+4))", {}, {"c((1+2)*(3+4)) ＞ 21"}},
        RollCase{"C(9223372036854775807)", {}, {"c(9223372036854775807) ＞ 9223372036854775807"}},
        RollCase{"x1 1D6", {4}, {"#1 (1D6) ＞ 4"}},
        RollCase{"X2 C(1+1)", {}, {"#1 c(1+1) ＞ 2", "#2 c(1+1) ＞ 2"}},
        RollCase{"x2   choice[a,b]", {2, 1}, {"#1 (choice[a,b]) ＞ b", "#2 (choice[a,b]) ＞ a"}},
        RollCase{"1D10000", {10000}, {"(1D10000) ＞ 10000"}}, RollCase{"1D1", {1}, {"(1D1) ＞ 1"}},
        // Any case, full-width forms.
        RollCase{"5d10kh3", {8, 2, 5, 8, 3}, {"(5D10KH3) ＞ 21[2,3,5,8,8] ＞ 21"}},
        RollCase{"d66d", {1, 6}, {"(D66D) ＞ 61"}}, RollCase{"c(1+2)", {}, {"c(1+2) ＞ 3"}},
        RollCase{"２Ｄ６＞＝７", {3, 4}, {"(2D6>=7) ＞ 7[3,4] ＞ 7 ＞ 成功"}},
        RollCase{"１ｄ８＋１Ｄ４－２", {6, 3}, {"(1D8+1D4-2) ＞ 6[6]+3[3]-2 ＞ 7"}},
        RollCase{"１Ｄ６−１", {3}, {"(1D6-1) ＞ 3[3]-1 ＞ 2"}}, // U+2212 minus sign
        RollCase{"３Ｂ６＜＞４", {5, 2, 4}, {"(3B6<>4) ＞ 5,2,4 ＞ 成功数2"}},
        RollCase{"５Ｄ１０ｋｈ３", {8, 2, 5, 8, 3}, {"(5D10KH3) ＞ 21[2,3,5,8,8] ＞ 21"}},
        RollCase{"Ｄ６６Ａ", {6, 1}, {"(D66A) ＞ 16"}},
        RollCase{"Ｃ（（１０＋２）／５）", {}, {"c((10+2)/5) ＞ 2"}},
        RollCase{"ｃｈｏｉｃｅ［ａ，ｂ］", {2}, {"(choice[ａ,ｂ]) ＞ ｂ"}}, // items stay as typed
        RollCase{"ｘ２　１Ｄ６", {1, 2}, {"#1 (1D6) ＞ 1", "#2 (1D6) ＞ 2"}},
        RollCase{"Ｓ２Ｄ６", {5, 3}, {"(2D6) ＞ 8[5,3] ＞ 8"}, true},
        // The text after the first blank is a comment.
        RollCase{"2D6 >=7", {5, 3}, {"(2D6) ＞ 8[5,3] ＞ 8"}},
        RollCase{"2D6　逃げる", {5, 3}, {"(2D6) ＞ 8[5,3] ＞ 8"}},
        RollCase{"2D6\tattack 3D6", {5, 3}, {"(2D6) ＞ 8[5,3] ＞ 8"}},
        RollCase{"2D6 ", {5, 3}, {"(2D6) ＞ 8[5,3] ＞ 8"}},
        RollCase{"2D6 \x82\xa0 Shift-JIS", {5, 3}, {"(2D6) ＞ 8[5,3] ＞ 8"}},
        RollCase{"x2 1D6 二回", {1, 2}, {"#1 (1D6) ＞ 1", "#2 (1D6) ＞ 2"}},
        RollCase{"choice[a,b] c", {1}, {"(choice[a,b]) ＞ a"}},
        // Keeping none, or more dice than were rolled.
        RollCase{"5D10KH0", {8, 2, 5, 8, 3}, {"(5D10KH0) ＞ 0[2,3,5,8,8] ＞ 0"}},
        RollCase{"5D10KH7", {8, 2, 5, 8, 3}, {"(5D10KH7) ＞ 26[2,3,5,8,8] ＞ 26"}},
        RollCase{"5D10DL6", {8, 2, 5, 8, 3}, {"(5D10DL6) ＞ 0[2,3,5,8,8] ＞ 0"}},
        RollCase{"2D6KL0+1", {4, 1}, {"(2D6KL0+1) ＞ 0[1,4]+1 ＞ 1"}},
        // Secret rolls echo the command without their S; the table shows the mark apart.
        RollCase{"S2D6", {5, 3}, {"(2D6) ＞ 8[5,3] ＞ 8"}, true},
        RollCase{"s2d6>=7", {5, 3}, {"(2D6>=7) ＞ 8[5,3] ＞ 8 ＞ 成功"}, true},
        RollCase{"S1D100<=50", {23}, {"(1D100<=50) ＞ 23 ＞ 成功"}, true},
        RollCase{
            "Sx3 2D6",
            {1, 2, 3, 4, 5, 6},
            {"#1 (2D6) ＞ 3[1,2] ＞ 3", "#2 (2D6) ＞ 7[3,4] ＞ 7", "#3 (2D6) ＞ 11[5,6] ＞ 11"},
            true},
        RollCase{"S3B6>=4", {5, 2, 4}, {"(3B6>=4) ＞ 5,2,4 ＞ 成功数2"}, true},
        RollCase{"SD66", {6, 1}, {"(D66) ＞ 61"}, true},
        RollCase{"Schoice[a,b]", {1}, {"(choice[a,b]) ＞ a"}, true},
        RollCase{"SC(1+2)", {}, {"c(1+2) ＞ 3"}, true}));

// Not a command: the text stays a chat line and no die is rolled.
class NotADiceCommand : public testing::TestWithParam<std::string> {};

// The source holds no values and throws on the first roll, so a text that draws a die before being
// turned down fails here too.
TEST_P(NotADiceCommand, RollsNothing) {
    FixedDiceSource source({});
    EXPECT_FALSE(rollDice(GetParam(), source).has_value());
}

// Length alone does not turn chat into a refusal: 300 times the letter a gives nothing, whereas C(
// followed by 300 brackets is refused as too long further down. The row with a million nested
// brackets also needs a parser that does not recurse once per bracket without a bound, or the
// stack would overflow. The secret mark has to come before the repetition, so x3 S2D6 is chat.
// "\xC0\xB2" and "D6" are separate literals because a hex escape takes in all hex digits that
// follow, and D and 6 are such digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, NotADiceCommand,
    testing::Values("", "hello", "(笑)", " 2D6", "　2D6", "2D6abc", "2D6,", "2D", "D6", "2D6+",
                    "2D6>=", "2D6>=1D6", "2D6>=7>=8", "2D6=>7", "1+2", "7", "0D6", "5D10KH",
                    "2D6KH1D6", "2B6KH1", "3B6+2", "3B6+2D6", "2D6+3B6", "D66N", "D666", "D66+1",
                    "D66>=30", "2D6[3]", "2D6(3)", "1D6()", "(1D6", "1D6)", "C()", "C(1", "C(1D6)",
                    "C(1+2)3", "C(1+)", "C1+2", "choice[]", "choice[a,,b]", "choice[a,]",
                    "choice[,a]", "choice[a", "choice[a]b", "choice[[a]]", "choice[a,[b]]",
                    "choice(a,b)", "x3", "x3 ", "x3 hello", "x 2D6", "x3x 2D6", "x3 x2 1D6",
                    "x3 S2D6", "Sx3 S2D6", "SS2D6", "S", "S 2D6", "OPEN#3", "--1D6", "1D6**2",
                    std::string("\x82\x51\x82\x63\x82\x55"),
                    std::string("\xC0\xB2"
                                "D6"),
                    repeated("a", 300), repeated("(", 300) + "1D6" + repeated(")", 300),
                    repeated("(", 1000000) + "1D6" + repeated(")", 1000000)));

struct RefusalCase {
    std::string typed;
    std::string refusal;
    // The mark has to survive a refusal, because the caller still needs to know that the typed
    // command was meant to be secret.
    bool secret = false;
};

// Rows run to a million characters, so the first 60 bytes stand for the text in test output.
// Shorter texts appear whole.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.typed.substr(0, 60));
}

class DiceRefusalCase : public testing::TestWithParam<RefusalCase> {};

// A refusal is an outcome with a value, which separates it from chat, and it comes without result
// lines.
TEST_P(DiceRefusalCase, GivesTheRefusalAndRollsNothing) {
    const RefusalCase& c = GetParam();
    FixedDiceSource source({}); // a die rolled would throw
    const std::optional<DiceOutcome> outcome = rollDice(c.typed, source);

    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->refusal.has_value());
    EXPECT_EQ(diceRefusalText(*outcome->refusal), c.refusal);
    EXPECT_TRUE(outcome->lines.empty());
    EXPECT_EQ(outcome->secret, c.secret);
}

// These texts are compared with what diceRefusalText returns, so a change of wording there has to
// be made here too. The dice limit counts all terms together: 100D6+101D6 is 201 dice. A dice
// count too long for an integer still gets this text and not kTooLarge, and it comes before kFaces
// when both are wrong, as in 999999D999999.
const std::string kDice = "ダイスは一度に200個までです";
const std::string kFaces = "ダイスの面の数は1から10000までです";
const std::string kRepeat = "繰り返しは1回から20回までです";
// The S and the repetition count towards the length. Fifty times "1D6+" is 200 characters, so one
// S in front makes 201. That text also ends in an open plus sign, which shows that the length is
// judged before the command is known to be complete.
const std::string kLength = "ダイスコマンドは200文字までです";
// The bound is that of a signed 64-bit integer: 9223372036854775807 is calculated in the rows
// above, and adding 1 is refused. Five factors of 1D10000 can reach 10 to the 20th, which is over
// that bound, and since no die may be rolled here the refusal has to come from the possible range
// and not from a result.
const std::string kTooLarge = "数が大きすぎて計算できません";
// Zero divisors are also found before rolling. 1D6-1D6 ranges from -5 to 5 and so can be 0, which
// is enough for a refusal.
const std::string kByZero = "0で割ることはできません";

INSTANTIATE_TEST_SUITE_P(
    Limits, DiceRefusalCase,
    testing::Values(
        RefusalCase{"201D6", kDice}, RefusalCase{"100D6+101D6", kDice},
        RefusalCase{"100B6+101B6>=3", kDice}, RefusalCase{"999999D999999", kDice},
        RefusalCase{"99999999999999999999999D6", kDice}, RefusalCase{"201D6KH1", kDice},
        RefusalCase{"S201D6", kDice, true}, RefusalCase{"１０００Ｄ６", kDice},
        RefusalCase{"1D0", kFaces}, RefusalCase{"2D10001", kFaces},
        RefusalCase{"1D6+1D10001", kFaces}, RefusalCase{"3B0", kFaces},
        RefusalCase{"3B10001>=4", kFaces}, RefusalCase{"1D99999999999999999999999", kFaces},
        RefusalCase{"x0 1D6", kRepeat}, RefusalCase{"x21 1D6", kRepeat},
        RefusalCase{"x99999 1D6", kRepeat}, RefusalCase{"x99999999999999999999999 1D6", kRepeat},
        RefusalCase{"Sx21 2D6", kRepeat, true}, RefusalCase{"ｘ２１　Ｄ６６", kRepeat},
        RefusalCase{"x21 choice[a,b]", kRepeat}, RefusalCase{repeated("1D6+", 50) + "1", kLength},
        RefusalCase{"S" + repeated("1D6+", 50), kLength, true},
        RefusalCase{"x3 " + repeated("1D6+", 50), kLength},
        RefusalCase{"C(" + repeated("(", 300), kLength},
        RefusalCase{"choice[" + repeated("a,", 150) + "a]", kLength},
        RefusalCase{repeated("1", 1000000) + "D6", kLength},
        RefusalCase{"x" + repeated("9", 1000000) + " 1D6", kLength},
        RefusalCase{"C(" + repeated("9", 1000000) + ")", kLength},
        RefusalCase{"C(99999999999999999999)", kTooLarge},
        RefusalCase{"C(9223372036854775807+1)", kTooLarge},
        RefusalCase{"C(-9223372036854775807-2)", kTooLarge},
        RefusalCase{"C(99999999999*99999999999)", kTooLarge},
        RefusalCase{"2D6+99999999999999999999", kTooLarge},
        RefusalCase{"2D6>=99999999999999999999", kTooLarge},
        RefusalCase{"3B6>=99999999999999999999", kTooLarge},
        RefusalCase{"1D10000*1D10000*1D10000*1D10000*1D10000", kTooLarge},
        RefusalCase{"C(1/0)", kByZero}, RefusalCase{"C(1/(2-2))", kByZero},
        RefusalCase{"2D6/0", kByZero}, RefusalCase{"2D6>=1/0", kByZero},
        RefusalCase{"3B6>=1/0", kByZero},
        RefusalCase{"2D6/(1D6-1D6)", kByZero}, // a divisor that the dice can make 0
        RefusalCase{"S1D6/0", kByZero, true}));

TEST(DiceLimits, AllowTheLargestCommandsAndRejectOneMore) {
    // Enough for the first command with 200 dice and the second with 20 times 200, so the source
    // is empty after both. The commands after that roll nothing.
    FixedDiceSource ones(std::vector<int>(4200, 1));

    const std::optional<DiceOutcome> most = rollDice("100D1+100D1", ones);
    ASSERT_TRUE(most && !most->refusal);
    // The total is what follows the last space of the line. 200 dice with one face can add up to
    // nothing but 200.
    EXPECT_EQ(most->lines.at(0).substr(most->lines.at(0).rfind(' ') + 1), "200");

    // The dice limit holds per roll: 20 rolls of 200 dice are one command.
    const std::optional<DiceOutcome> repeatedMost = rollDice("x20 200D1", ones);
    ASSERT_TRUE(repeatedMost && !repeatedMost->refusal);
    EXPECT_EQ(repeatedMost->lines.size(), 20u);
    EXPECT_EQ(ones.remaining(), 0u);

    // 200 characters, 600 bytes: the length counts characters.
    const std::string longest = "Ｃ（" + repeated("１＋", 98) + "１）";
    const std::optional<DiceOutcome> accepted = rollDice(longest, ones);
    ASSERT_TRUE(accepted && !accepted->refusal);
    // 98 ones with a plus sign and a last one make 99. The echo is in half-width characters.
    EXPECT_EQ(accepted->lines, Lines{"c(" + repeated("1+", 98) + "1) ＞ 99"});

    // One digit more than the accepted text, so 201 characters.
    const std::optional<DiceOutcome> refused =
        rollDice("Ｃ（" + repeated("１＋", 98) + "１１）", ones);
    ASSERT_TRUE(refused && refused->refusal);
    EXPECT_EQ(*refused->refusal, DiceRefusal::CommandTooLong);
}

TEST(DiceLimits, KeepTheLargestResultShort) {
    // 20 repetitions of 200 dice, all showing the highest face the limits allow.
    FixedDiceSource highest(std::vector<int>(4000, 10000));
    const std::optional<DiceOutcome> outcome = rollDice("x20 200D10000", highest);

    ASSERT_TRUE(outcome && !outcome->refusal);
    ASSERT_EQ(outcome->lines.size(), 20u);
    const std::string expected =
        "#20 (200D10000) ＞ 2000000[" + repeated("10000,", 199) + "10000] ＞ 2000000";
    EXPECT_EQ(outcome->lines.back(), expected);
    // The equality above ties this size to the real line. It comes to 1240 bytes, of which 1200
    // are the 200 dice values with their commas and the closing bracket.
    EXPECT_LT(expected.size(), 1300u);
}

// A source that fails is not a refusal: DiceSequenceError leaves rollDice unchanged. The first
// source runs out at the second die, and the other offers a 7 to a six-sided die.
TEST(DiceSourceErrors, PassThroughTheRoll) {
    FixedDiceSource tooFew({5});
    EXPECT_THROW(rollDice("2D6", tooFew), DiceSequenceError);

    FixedDiceSource outOfRange({7});
    EXPECT_THROW(rollDice("1D6", outOfRange), DiceSequenceError);
}

} // namespace
} // namespace tablelink
