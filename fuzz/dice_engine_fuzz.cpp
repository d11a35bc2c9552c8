// Rolls arbitrary text as a table of each game system does: the general commands and every
// system's, full-width and repeated forms too, with dice drawn from the input. Every result line
// must stay within the bound of a DiceBot line, and reading a line back (its verdict, its secret
// tag) must hold for whatever the engine wrote.
//
// The first byte picks the system (none or one of the registry's), the second how the text is
// typed (bit 0: behind "x3 ", bit 1: in full-width characters); the rest is the text.

#include "core/dice/dice_bot_text.h"
#include "core/dice/dice_line_bounds.h"
#include "core/dice/dice_table.h"
#include "core/dice/dice_verdict.h"
#include "core/dice/game_systems.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok, const char* what, std::string_view line) {
    if (!ok) {
        std::fprintf(stderr, "dice engine: %s: %.*s\n", what, static_cast<int>(line.size()),
                     line.data());
        std::abort();
    }
}

// Dice from a generator seeded by the input, so that a finding replays.
class SeededDice final : public tablelink::DiceSource {
public:
    explicit SeededDice(std::uint64_t seed) : m_state(seed | 1) {}
    int roll(int faces) override {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<int>(m_state % static_cast<std::uint64_t>(faces)) + 1;
    }

private:
    std::uint64_t m_state;
};

// ASCII '!'..'~' as U+FF01..U+FF5E and the blank as U+3000, as an input method types them.
std::string fullWidth(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u == ' ') {
            out += "\xE3\x80\x80";
        } else if (u >= 0x21 && u <= 0x7E) {
            const unsigned code = 0xFF01 + (u - 0x21);
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tablelink;
    if (size < 2)
        return 0;
    const auto systems = gameSystems();
    const std::size_t pick = data[0] % (systems.size() + 1);
    const GameSystem* system = pick == 0 ? nullptr : systems[pick - 1];
    std::string typed(reinterpret_cast<const char*>(data + 2), size - 2);
    if (data[1] & 2)
        typed = fullWidth(typed);
    if (data[1] & 1)
        typed = "x3 " + typed;

    std::uint64_t seed = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i)
        seed = (seed ^ data[i]) * 1099511628211ull;
    SeededDice dice(seed);
    DiceTable table(dice);
    table.setSystem(system);
    const DiceSpeaker speaker{1, "Alice"};
    const std::string chatLine = "Alice : " + typed;
    for (const DiceTableLine& line : table.take(speaker, chatLine, typed, 1).lines) {
        check(isDiceBotLine(line.text), "a line not of the dice", line.text);
        check(characterCount(line.text) <= kMaxResultLineCharacters, "a line past the bound",
              line.text);
        const DiceFlags flags = diceFlagsOf(line.text);
        check(!(flags.success && flags.failure), "both success and failure", line.text);
        (void)verdictOf(line.text);
        if (const auto tagged = parseTaggedResult(line.text))
            check(tagged->roller == "Alice", "a secret line of somebody else", line.text);
    }
    return 0;
}
