#pragma once
// The part of a typed chat text that a dice command occupies: its first word, and for a repetition
// ("x3 2D6", "Sx3 2D6") also the blanks and the word after it. The rest is a comment.

#include <optional>
#include <string>
#include <string_view>

namespace tablelink {

struct DiceCommandText {
    std::u32string original; // as typed
    std::u32string folded;   // half-width, letters upper case; as long as `original`
};

// None when the part is not well-formed UTF-8: a text from a station in another encoding is chat.
std::optional<DiceCommandText> diceCommandText(std::string_view typed);

// True when a folded text opens the way a dice command does ("2D6", "3B", "D66", "C(", "choice[",
// "x3 " followed by one of those, all with an optional "S" first): what a text past the length
// limit is judged by, in time linear in its length.
bool beginsLikeDiceCommand(std::u32string_view folded);

// A typed text with its command part decoded once: the server reads every chat line for the limit
// on rolls and then rolls it, and the decoding is most of what a line that is no command costs.
struct TypedDice {
    explicit TypedDice(std::string_view text) : typed(text), command(diceCommandText(text)) {}

    std::string_view typed;
    std::optional<DiceCommandText> command;
};

// Whether `typed` (a chat text after its speaker) opens as a dice command does, well-formed or
// not: what a limit on rolls counts.
bool looksLikeDiceCommand(std::string_view typed);
bool looksLikeDiceCommand(const TypedDice& typed);

// Half-width, with a..z as A..Z.
std::u32string foldedText(std::u32string_view text);

} // namespace tablelink
