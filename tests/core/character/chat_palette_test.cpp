/*
 * Checks the chat palette from its text to a line ready to send. Palette lines leave out what
 * starts with two slashes, while paletteVariables() reads the definitions among those and merges
 * them with the sheet's values. expandPalette() then replaces names in braces, again within the
 * values it inserts, and reports unknown names, recursion and excess size instead of failing.
 */
#include "core/character/chat_palette.h"

#include <gtest/gtest.h>

namespace tablelink {
namespace {

TEST(ChatPalette, LinesLeaveOutDefinitionsCommentsAndBlankLines) {
    EXPECT_EQ(paletteLines("CCB<=60 【目星】\r\n//STR=15\n\n  \n// a comment\nCCB<=45 【聞き耳】"),
              (std::vector<std::string>{"CCB<=60 【目星】", "CCB<=45 【聞き耳】"}));
}

TEST(ChatPalette, DefinitionsWinOverTheSheet) {
    Character c;
    c.params = {{"STR", "15", std::nullopt}, {"ＤＥＸ", "12", std::nullopt}};
    c.status = {{"HP", "11", "11"}};
    // STR=16 replaces the sheet's 15. A line without an equals sign or without a name before it
    // defines nothing, and the full-width ＤＥＸ is stored as DEX.
    c.palette = "//STR=16\n//DB=+1D4\n//broken\n//=x\n1D6";
    const PaletteVariables variables = paletteVariables(c);
    EXPECT_EQ(variables,
              (PaletteVariables{{"STR", "16"}, {"DEX", "12"}, {"HP", "11"}, {"DB", "+1D4"}}));
}

struct ExpansionCase {
    const char* what;
    std::string line;
    std::string text;
    std::vector<std::string> unknown = {};
    std::vector<std::string> recursive = {};
};

class PaletteExpansionTable : public testing::TestWithParam<ExpansionCase> {};

TEST_P(PaletteExpansionTable, Expands) {
    // A and B refer to each other and SELF to itself. D0 to D9 form a plain chain without a loop,
    // which is longer than the nesting allowed.
    const PaletteVariables variables{
        {"STR", "15"},       {"DEX", "12"},       {"DB", "+1D4"}, {"ATTACK", "1D3{DB}"},
        {"SKILL", "{RATE}"}, {"RATE", "{STR}*5"}, {"A", "<{B}>"}, {"B", "[{A}]"},
        {"SELF", "x{SELF}"}, {"EMPTY", ""},       {"D0", "{D1}"}, {"D1", "{D2}"},
        {"D2", "{D3}"},      {"D3", "{D4}"},      {"D4", "{D5}"}, {"D5", "{D6}"},
        {"D6", "{D7}"},      {"D7", "{D8}"},      {"D8", "{D9}"}, {"D9", "end"},
    };
    const ExpansionCase& c = GetParam();
    const PaletteExpansion expanded = expandPalette(c.line, variables);
    EXPECT_EQ(expanded.text, c.text);
    EXPECT_EQ(expanded.unknown, c.unknown);
    EXPECT_EQ(expanded.recursive, c.recursive);
    EXPECT_FALSE(expanded.tooLong);
}

// {A} becomes <{B}>, then <[{A}]>, and stops there because A is already being expanded. From {D0}
// eight values are inserted, D0 to D7, so {D8} is left standing and reported like a recursion.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteExpansionTable,
    testing::Values(ExpansionCase{"plain", "CCB<=60 【目星】", "CCB<=60 【目星】"},
                    ExpansionCase{"one", "CCB<={STR}*5", "CCB<=15*5"},
                    ExpansionCase{"full-width braces and name", "CCB<=｛ＤＥＸ｝*5", "CCB<=12*5"},
                    ExpansionCase{"nested", "CCB<={SKILL} {ATTACK}", "CCB<=15*5 1D3+1D4"},
                    ExpansionCase{"empty value", "a{EMPTY}b", "ab"},
                    ExpansionCase{"unknown left as written, named once",
                                  "{POW}*5 {POW} ｛ＳＩＺ｝",
                                  "{POW}*5 {POW} ｛ＳＩＺ｝",
                                  {"POW", "ＳＩＺ"}},
                    ExpansionCase{"braces that name nothing", "{} { {STR", "{} { {STR"},
                    ExpansionCase{"recursive pair stops", "{A}", "<[{A}]>", {}, {"A"}},
                    ExpansionCase{"self reference stops", "{SELF}", "x{SELF}", {}, {"SELF"}},
                    ExpansionCase{"nested past the bound stops", "{D0}", "{D8}", {}, {"D8"}}));

TEST(ChatPalette, AnExpansionThatGrowsWithoutBoundStops) {
    // Each name doubles the one before, so X7 would give 128 times 1000 bytes. X7 down to X0 is
    // eight deep, just within the nesting bound, so it is the size limit that has to stop it.
    PaletteVariables variables{{"X0", std::string(1000, 'x')}};
    for (int i = 1; i <= 8; ++i)
        variables["X" + std::to_string(i)] =
            "{X" + std::to_string(i - 1) + "}{X" + std::to_string(i - 1) + "}";
    const PaletteExpansion grown = expandPalette("{X7}", variables);
    EXPECT_TRUE(grown.tooLong);
    // The text is cut at exactly the limit, not dropped.
    EXPECT_EQ(grown.text.size(), MaxExpandedBytes);

    PaletteVariables empty{{"E0", ""}};
    // All twenty blanks are replaced, so each value is just four references to the name before.
    for (int i = 1; i <= 8; ++i)
        empty["E" + std::to_string(i)] = std::string(20, ' ').replace(
            0, 20,
            "{E" + std::to_string(i - 1) + "}{E" + std::to_string(i - 1) + "}{E" +
                std::to_string(i - 1) + "}{E" + std::to_string(i - 1) + "}");
    // The output stays empty here, so a limit on its size alone would never stop the work.
    EXPECT_TRUE(expandPalette("{E7}", empty).tooLong); // 4^7 substitutions of nothing
}

} // namespace
} // namespace tablelink
