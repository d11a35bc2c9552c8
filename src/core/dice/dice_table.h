#pragma once
// The dice of one running table, on the serving station: it rolls the dice commands of the chat
// lines it is given, keeps the secret results until the table ends, and says which seat receives
// which line, the typed line itself included. Secret results live in memory only.
//
// A secret roll is secret from the line that typed it: its command and comment ("S1D100<=70
// 聞き耳") reach only the seats its result reaches, the roller's and the game master's; everyone
// else hears only "DiceBot : NAME (シークレットダイス #n)". The reveal brings the typed line to
// those who had not seen it, before the result goes to everyone.

#include "core/dice/dice_audience.h"
#include "core/dice/dice_command_text.h"
#include "core/dice/dice_source.h"
#include "core/dice/game_system.h"
#include "core/wire/roll_commitment.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

// One chat line for the seats of its audience; `text` is the whole line, "DiceBot : …". The
// tablelink stations among them are told `note` first.
struct DiceTableLine {
    std::string text;
    DiceAudience audience;
    std::optional<RollNote> note = std::nullopt;
    bool operator==(const DiceTableLine&) const = default;
};

// Who typed a line: the seat it came from and the name of its row.
struct DiceSpeaker {
    SeatId seat = kServerSeat;
    std::string name;
};

// What one typed chat line gives: who may read the line itself, and the lines of the dice that
// follow it, in order.
struct DiceAnswer {
    DiceAudience typedLine = DiceAudience::everyone();
    std::vector<DiceTableLine> lines;
};

// The secret results kept for revealing: the oldest are forgotten past this many, or past this
// many bytes of their typed lines, so that a table rolling in secret for days holds a bounded
// amount.
inline constexpr std::size_t kKeptSecretResults = 1000;
inline constexpr std::size_t kKeptSecretLineBytes = 4 * 1024 * 1024;

class DiceTable {
public:
    explicit DiceTable(DiceSource& source);

    // Where the next dice come from: a fixed sequence in tests.
    void setSource(DiceSource& source) { m_source = &source; }
    // The game system whose commands the table rolls besides the general ones; none by default.
    void setSystem(const GameSystem* system) { m_system = system; }
    const GameSystem* system() const { return m_system; }
    // With SHA-256 every secret roll is committed to (core/wire/roll_commitment.h).
    void setSha256(const Sha256* sha256) { m_sha256 = sha256; }
    // The lines of the current system's help (or the general commands' without one).
    std::vector<std::string> helpLines() const;

    // What `chatLine` ("NAME : TEXT", as relayed) gives; `typed` is the part of it that the dice
    // read (TEXT). No lines, and the typed line to everyone, when it is no dice command, no
    // OPEN#n and no "help" (whose lines go to the speaker alone). `gameMasterSeat` is the seat of
    // the current game master.
    DiceAnswer take(const DiceSpeaker& speaker, std::string_view chatLine, std::string_view typed,
                    SeatId gameMasterSeat);
    // The same with `typed` decoded once, for a line that was asked asksForRoll first.
    DiceAnswer take(const DiceSpeaker& speaker, std::string_view chatLine, const TypedDice& typed,
                    SeatId gameMasterSeat);
    // Whether `typed` opens as a command of the general dice or of the current system, well-formed
    // or not: what a limit on rolls counts. An OPEN#n and "help" are no rolls.
    bool asksForRoll(std::string_view typed) const;
    bool asksForRoll(const TypedDice& typed) const;
    // A seat that left can no longer reveal its rolls.
    void seatLeft(SeatId seat);
    // The table ended: its secret results are gone, and the numbers start again.
    void clear();

private:
    struct SecretResult {
        int number = 0;
        std::optional<SeatId> rollerSeat; // none once the roller left
        std::string rollerName;
        std::vector<std::string> lines; // result texts, without a tag
        std::string typedLine;
        std::vector<SeatId> sawTypedLine;
        bool revealed = false;
        std::string nonce; // raw; with the commitment, empty without SHA-256
        std::string commitment;
    };

    DiceAnswer roll(const DiceSpeaker& speaker, std::string_view chatLine, const TypedDice& typed,
                    SeatId gameMasterSeat);
    void keep(SecretResult secret);
    std::vector<DiceTableLine> reveal(const DiceSpeaker& speaker, int number,
                                      SeatId gameMasterSeat);
    SecretResult* find(int number);
    static std::vector<std::string> revealedLines(const SecretResult& secret);

    DiceSource* m_source;
    const GameSystem* m_system = nullptr;
    const Sha256* m_sha256 = nullptr;
    std::deque<SecretResult> m_secrets;
    std::size_t m_keptLineBytes = 0;
    int m_lastNumber = 0;
};

} // namespace tablelink
