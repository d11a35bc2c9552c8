/*
 * Checks how a chat line's speaker is read when a row of the table speaks as a character, written
 * "character (row)". The split is made against the known rows; SpeakingCharacters applies it line
 * by line to remember who each row is playing, and callsOn() looks for names in what others say.
 */
#include "core/character/character_speaker.h"
#include "core/character/mention.h"

#include <gtest/gtest.h>

namespace tablelink {
namespace {

TEST(CharacterSpeaker, SplitsOnlyAroundARowOfTheTable) {
    // Two rows have parentheses of their own, so the split cannot go by brackets alone: "執事 (Alice
    // (2))" must give the row "Alice (2)", and "Bob (Alice)" must stay whole.
    const std::vector<std::string> rows{"GM", "Alice", "Alice (2)", "Bob (Alice)"};
    struct Case {
        std::string speaker;
        std::optional<std::pair<std::string, std::string>> parts;
    };
    const Case cases[] = {
        {"執事 (GM)", std::pair<std::string, std::string>{"執事", "GM"}},
        {"執事 (Alice (2))", std::pair<std::string, std::string>{"執事", "Alice (2)"}},
        {"X (Y) (Alice)", std::pair<std::string, std::string>{"X (Y)", "Alice"}},
        {"Bob (Alice)", std::nullopt}, // a row's own name
        {"執事 (Carol)", std::nullopt},
        {"執事(GM)", std::nullopt},
        {" (GM)", std::nullopt},
        {"GM", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parts = splitCharacterSpeaker(c.speaker, rows);
        // Stops the test on a difference, so the expected parts are set whenever the result is.
        ASSERT_EQ(parts.has_value(), c.parts.has_value()) << c.speaker;
        if (parts) {
            EXPECT_EQ(parts->character, c.parts->first);
            EXPECT_EQ(parts->row, c.parts->second);
        }
    }
}

TEST(SpeakingCharacters, FollowsEachRowsLatestLine) {
    const std::vector<std::string> rows{"GM", "Alice"};
    SpeakingCharacters speaking;
    speaking.lineAppended("執事 (GM) : お帰りなさいませ", rows);
    speaking.lineAppended("Alice : hi", rows);
    // The speaker here is DiceBot, so the character named in its text changes nothing.
    speaking.lineAppended("DiceBot : 執事 (GM) (1D6) ＞ 3", rows);
    EXPECT_EQ(speaking.characterOf("GM"), "執事");
    EXPECT_EQ(speaking.characterOf("Alice"), "");
    speaking.lineAppended("GM : 戻ります", rows);
    EXPECT_EQ(speaking.characterOf("GM"), "");
    speaking.lineAppended("医者 (Alice) : 診ます", rows);
    // Alice is not among the rows kept, so her character is forgotten although her latest line set
    // it.
    speaking.keepRows({"GM"});
    EXPECT_EQ(speaking.characterOf("Alice"), "");
}

TEST(Mention, NamesTheRowOrACharacterInAnyAsciiCase) {
    const std::vector<std::string> names{"Alice", "執事", "A"};
    EXPECT_TRUE(mentionsAny("hey alice, look", names));
    EXPECT_TRUE(mentionsAny("執事さん", names));
    EXPECT_FALSE(mentionsAny("A cat", names)); // one character is too short to call anyone
    EXPECT_FALSE(mentionsAny("Alic", names));

    EXPECT_TRUE(callsOn("GM : 執事さん、お茶を", "Alice", {"執事"}));
    EXPECT_TRUE(callsOn("教団員 (GM) : alice!", "Alice", {}));
    // A row's own lines do not call on it, nor do those it speaks as a character, as the next
    // check shows.
    EXPECT_FALSE(callsOn("Alice : I am Alice", "Alice", {}));
    EXPECT_FALSE(callsOn("執事 (Alice) : 執事です", "Alice", {"執事"}));
    EXPECT_FALSE(callsOn("DiceBot : Alice (1D6) ＞ 3", "Alice", {}));
}

} // namespace
} // namespace tablelink
