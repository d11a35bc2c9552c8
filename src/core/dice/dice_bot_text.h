#pragma once
// The chat lines the serving station writes as the dice, in their one form:
//
//   DiceBot : Alice (2D6) ＞ 8[5,3] ＞ 8                            a roll, to everyone
//   DiceBot : Alice (2D6) ＞ 8[5,3] ＞ 8 [シークレット #3]           a secret roll, to the few
//   DiceBot : Alice (シークレットダイス #3)                          the same roll, to the others
//   DiceBot : Alice (2D6) ＞ 8[5,3] ＞ 8 [公開 #3]                   the secret roll revealed
//   DiceBot : Alice #1 (2D6) ＞ …                                    one roll of "Sx3 2D6"
//   DiceBot : ゲームシステム: クトゥルフ神話TRPG (Cthulhu)            the table's game system
//
// No participant's line can begin with "DiceBot : " (names never begin with "DiceBot"), so a
// station may take every such line for the serving station's own.

#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

inline constexpr std::string_view kDiceBotPrefix = "DiceBot : ";

bool isDiceBotLine(std::string_view line);

// The serving station's last line to every client when it ends the table, so that a station
// tells a table that ended from a connection that was lost.
inline constexpr std::string_view kTableEndedLine = "DiceBot : セッションを終了しました";

// "DiceBot : NAME TEXT"
std::string diceBotLine(std::string_view name, std::string_view text);
// " [シークレット #3]", " [公開 #3]"
std::string secretTag(int number);
std::string revealedTag(int number);
// "DiceBot : NAME (シークレットダイス #3)"
std::string secretRollLine(std::string_view name, int number);

// One line of a secret roll, as the few who may see it receive it or as everyone does once it is
// revealed.
struct TaggedResult {
    std::string roller;  // "Alice"
    std::string command; // "2D6", without its brackets ("c(1+2)" keeps them)
    std::string result;  // the steps after the command: "8[5,3] ＞ 8"
    int number = 0;
    bool revealed = false;
};

// None for every line that is not such a line.
std::optional<TaggedResult> parseTaggedResult(std::string_view line);
bool isSecretRollLine(std::string_view line);

// The number of a secret roll's line of any of the three forms, read from its end alone, so that
// a tab or whisper prefix after "DiceBot : " changes nothing.
struct SecretLineNumber {
    enum class Form { Told, Result, Revealed };
    int number = 0;
    Form form = Form::Told;
};
std::optional<SecretLineNumber> secretLineNumber(std::string_view line);

} // namespace tablelink
