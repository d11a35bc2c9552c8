/*
 * Checks how the start of a chat text is read as a whisper: to a row, to a name nobody has, or no
 * whisper at all. The longest matching row wins, and "@GM" goes to the game master's index.
 */
#include "core/state/whisper_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

struct WhisperCase {
    const char* text;
    WhisperAddress::Kind kind;
    int row;
    const char* words;
};

TEST(WhisperAddress, NamesTheLongestRowOrTheGameMaster) {
    const std::vector<std::string> rows{"ゲームマスター", "Ann", "Ann Lee", "GM", "太郎"};
    const int gm = 0;
    using K = WhisperAddress::Kind;
    // A name must be followed by a blank or the end, so "@Annie" does not reach Ann.
    const WhisperCase cases[] = {
        {"@Ann hi", K::Row, 1, "hi"},
        {"@Ann Lee hi", K::Row, 2, "hi"},
        {"＠太郎　こんにちは", K::Row, 4, "こんにちは"},
        {"@太郎", K::Row, 4, ""},
        {"@GM ヒントを", K::Row, gm, "ヒントを"}, // the game master, not the row named "GM"
        {"@Annie hi", K::Unknown, -1, ""},
        {"@nobody hi", K::Unknown, -1, ""},
        {"@ hi", K::None, -1, ""},
        {"@", K::None, -1, ""},
        {"mail me @Ann", K::None, -1, ""},
    };
    for (const WhisperCase& c : cases) {
        const std::string_view text = c.text;
        const WhisperAddress address = addressOfWhisper(text, rows, gm);
        EXPECT_EQ(address.kind, c.kind) << c.text;
        EXPECT_EQ(address.row, c.row) << c.text;
        // textStart is only checked for a row that was found; the other cases leave words empty.
        if (address.kind == K::Row) {
            EXPECT_EQ(text.substr(address.textStart), c.words) << c.text;
        }
    }
}

TEST(WhisperAddress, GmMeansNobodyWithoutAGameMaster) {
    // The address is still read as one, so the kind is Unknown and not None.
    EXPECT_EQ(addressOfWhisper("@GM hi", {"Host", "Ann"}, -1).kind, WhisperAddress::Kind::Unknown);
}

} // namespace
} // namespace tablelink
