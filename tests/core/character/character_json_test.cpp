/*
 * Checks the import of pasted text as a character and the export back to JSON. A paste is either a
 * JSON export or plain palette lines; plain lines take their name from the second argument, while
 * JSON must bring its own. The result holds either a character or an error message, so the tests
 * look at the character before they read through it. One full sheet serves the field-by-field test
 * and the round trip, and a table covers small variants and refusals.
 */
#include "core/character/character_json.h"

#include <gtest/gtest.h>

namespace tablelink {
namespace {

// In a raw literal \n stays a backslash and an n, so the JSON parser is what turns it into the
// line breaks of the palette. Values come both as numbers and as strings on purpose, beside keys
// that no test looks at.
constexpr std::string_view kSheet = R"({"kind":"character","data":{"name":"探索者 太郎",
"memo":"","initiative":0,"externalUrl":"https://example.org/sheet",
"status":[{"label":"HP","value":11,"max":11},{"label":"SAN","value":"55","max":99}],
"params":[{"label":"STR","value":"15"},{"label":"ＤＥＸ","value":"12"}],
"iconUrl":null,"faces":[],"x":0,"y":0,"color":"#336699",
"commands":"CCB<=60 【目星】\nCCB<=｛STR｝*5 【STR×5】\n//DB=+1D4"}})";

TEST(CharacterJson, SheetExportGivesEveryPart) {
    const CharacterImport imported = importCharacter(kSheet, "unused");
    ASSERT_TRUE(imported.character) << imported.error;
    const Character& c = *imported.character;
    EXPECT_EQ(c.name, "探索者 太郎");
    EXPECT_EQ(c.colour, "#336699");
    EXPECT_EQ(c.palette, "CCB<=60 【目星】\nCCB<=｛STR｝*5 【STR×5】\n//DB=+1D4");
    ASSERT_EQ(c.params.size(), 2u);
    // The full-width label is kept as written; a param without a maximum has no third part.
    EXPECT_EQ(c.params[1], (CharacterValue{"ＤＥＸ", "12", std::nullopt}));
    ASSERT_EQ(c.status.size(), 2u);
    // The number 11 and the string "55" both end up as text, so callers see one form whatever the
    // export used.
    EXPECT_EQ(c.status[0], (CharacterValue{"HP", "11", "11"}));
    EXPECT_EQ(c.status[1], (CharacterValue{"SAN", "55", "99"}));
}

TEST(CharacterJson, ExportReadsBackToTheSameCharacter) {
    Character c = *importCharacter(kSheet, "unused").character;
    // Adds what the sheet lacks, a status with no maximum and a value that is no number, so that
    // the round trip covers both.
    c.status.push_back({"MP", "-", std::nullopt});
    const CharacterImport again = importCharacter(exportCharacter(c), "unused");
    ASSERT_TRUE(again.character) << again.error;
    EXPECT_EQ(*again.character, c);
}

struct ImportCase {
    const char* what;
    std::string text;
    // Empty when the text imports; otherwise a part of the message naming what is wrong.
    std::string error;
    // The expected name and the two counts below are compared only when the text imports; refused
    // cases leave them at their defaults.
    std::string name = {};
    // Counts items, with or without a value: STR with 15 and CON with nothing make 2.
    std::size_t params = 0;
    std::size_t status = 0;
};

// A sheet a little over 1 MiB that still has to import, so MaxCharacterTextBytes must stay above
// its size. The doubled backslash puts a JSON escape into the text, as a bare line break inside a
// JSON string would be refused.
std::string bigPalette() {
    std::string palette;
    while (palette.size() < 1024 * 1024)
        palette += "CCB<=50 【技能】\\n";
    // The raw literal ends with the quote that opens the commands string; the last piece closes it
    // and both objects.
    return R"({"kind":"character","data":{"name":"大きい","commands":")" + palette + "\"}}";
}

class CharacterImportTable : public testing::TestWithParam<ImportCase> {};

TEST_P(CharacterImportTable, ImportsWholeOrNamesTheFault) {
    const ImportCase& c = GetParam();
    // The fallback name differs from the names in the JSON cases, so a result shows which source
    // was used.
    const CharacterImport imported = importCharacter(c.text, "平文");
    if (c.error.empty()) {
        ASSERT_TRUE(imported.character) << imported.error;
        EXPECT_EQ(imported.character->name, c.name);
        EXPECT_EQ(imported.character->params.size(), c.params);
        EXPECT_EQ(imported.character->status.size(), c.status);
    } else {
        // Nothing is imported in part: a single status item without a label refuses the whole
        // sheet.
        EXPECT_FALSE(imported.character);
        // Only a part of the message is compared, so the wording around it may change.
        EXPECT_NE(imported.error.find(c.error), std::string::npos) << imported.error;
    }
}

// An opening brace alone does not make a paste JSON: {STR}*5 is palette text, while a brace
// followed by a quote is read as JSON and refused when broken. Names are cleaned before they are
// judged: a zero-width space inside 執事 vanishes, and a name of nothing else counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterImportTable,
    testing::Values(
        ImportCase{"without params or status",
                   R"({"kind":"character","data":{"name":"執事","commands":"1D100"}})", "", "執事"},
        ImportCase{"null params, empty status",
                   R"({"kind":"character","data":{"name":"医者","params":null,"status":[]}})", "",
                   "医者"},
        ImportCase{"params only", R"({"kind":"character","data":{"name":"a",
                   "params":[{"label":"STR","value":15},{"label":"CON"}]}})",
                   "", "a", 2},
        ImportCase{"blanks around the name trimmed",
                   R"({"kind":"character","data":{"name":"　教団員 "}})", "", "教団員"},
        ImportCase{"plain palette text", "CCB<=60 【目星】\nCCB<=45 【聞き耳】\n", "", "平文"},
        ImportCase{"a palette opening with a variable is plain text", "{STR}*5\n", "", "平文"},
        ImportCase{"a 1 MiB paste", bigPalette(), "", "大きい"},
        ImportCase{"broken JSON: unclosed string",
                   "{\"kind\":\"character\",\n\"data\":{\"name\":\"a}}", "2 行"},
        ImportCase{"broken JSON: trailing comma", R"({"kind":"character","data":{"name":"a",}})",
                   "キーは"},
        ImportCase{"broken JSON: cut short", R"({"kind":"character","data":{"name":"a")",
                   "JSON として読めません"},
        ImportCase{"duplicate key", R"({"kind":"character","kind":"x","data":{}})", "二度"},
        ImportCase{"lone surrogate", R"({"kind":"character","data":{"name":"\udc00"}})",
                   "サロゲート"},
        ImportCase{"missing name", R"({"kind":"character","data":{"commands":"1D6"}})",
                   "data.name がありません"},
        ImportCase{"empty name", R"({"kind":"character","data":{"name":"  "}})", "data.name"},
        ImportCase{"name of zero-width characters only",
                   R"({"kind":"character","data":{"name":"\u200b\u200b"}})", "空です"},
        ImportCase{"name not a string", R"({"kind":"character","data":{"name":5}})",
                   "data.name は文字列"},
        ImportCase{"name with a line break", R"({"kind":"character","data":{"name":"a\nb"}})",
                   "制御文字"},
        ImportCase{"name with a bidi override",
                   R"({"kind":"character","data":{"name":"a\u202eb"}})", "制御文字"},
        ImportCase{"name taken by the dice", R"({"kind":"character","data":{"name":"dicebot2"}})",
                   "DiceBot"},
        ImportCase{"name in the table's form",
                   R"({"kind":"character","data":{"name":"執\u200b事"}})", "", "執事"},
        ImportCase{"name over 100 bytes",
                   R"({"kind":"character","data":{"name":")" + std::string(101, 'x') + "\"}}",
                   "長すぎます"},
        ImportCase{"another kind", R"({"kind":"map","data":{"name":"a"}})", "kind"},
        ImportCase{"status item without a label",
                   R"({"kind":"character","data":{"name":"a","status":[{"value":1}]}})",
                   "data.status[0].label がありません"},
        ImportCase{"params not an array",
                   R"({"kind":"character","data":{"name":"a","params":{"label":"x"}}})",
                   "data.params は配列"},
        ImportCase{"object nested too deep",
                   "{\"kind\":" + std::string(100, '[') + std::string(100, ']') + "}", "深すぎ"},
        ImportCase{"a 1 MiB paste of garbage", "{\"" + std::string(1024 * 1024, '\x01'),
                   "制御文字"},
        ImportCase{"larger than any paste", std::string(MaxCharacterTextBytes + 1, 'a'),
                   "大きすぎ"}),
    [](const testing::TestParamInfo<ImportCase>& info) {
        // GoogleTest allows only letters, digits and underscores here and needs each name once, so
        // descriptions must differ in more than punctuation.
        std::string name;
        for (const char c : std::string_view(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

} // namespace
} // namespace tablelink
