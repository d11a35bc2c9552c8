/*
 * Turns one typed chat line into the lines each seat may read. A reveal request is tried first,
 * then help, then a roll. A secret roll takes the next number, shows its result to the roller and
 * the game master, and goes into m_secrets, where a later reveal finds it by that number. This
 * rests on the deque staying in rising number order and on m_keptLineBytes matching the typed
 * lines it holds.
 */
#include "core/dice/dice_table.h"

#include "core/base/hex_text.h"
#include "core/dice/dice_bot_text.h"
#include "core/dice/dice_command_text.h"
#include "core/dice/dice_line_bounds.h"
#include "core/dice/game_systems.h"
#include "core/dice/reveal_request.h"
#include "core/dice/system_roller.h"

#include <algorithm>
#include <utility>

namespace tablelink {

namespace {

std::string unknownSecretText(int number) {
    return "シークレットダイス #" + std::to_string(number) + " はありません";
}

std::string refusedRevealText(int number) {
    return "シークレットダイス #" + std::to_string(number) +
           " を公開できるのはロールした人とゲームマスターだけです";
}

// A game master who rolls is listed once, not twice.
std::vector<SeatId> seatsOf(SeatId roller, SeatId gameMaster) {
    std::vector<SeatId> seats{roller};
    if (gameMaster != roller)
        seats.push_back(gameMaster);
    return seats;
}

} // namespace

DiceTable::DiceTable(DiceSource& source) : m_source(&source) {}

DiceAnswer DiceTable::take(const DiceSpeaker& speaker, std::string_view chatLine,
                           std::string_view typed, SeatId gameMasterSeat) {
    return take(speaker, chatLine, TypedDice(typed), gameMasterSeat);
}

DiceAnswer DiceTable::take(const DiceSpeaker& speaker, std::string_view chatLine,
                           const TypedDice& dice, SeatId gameMasterSeat) {
    const std::string_view typed = dice.typed;
    // The request itself stays readable by everyone, even when reveal answers with a refusal that
    // goes to the speaker alone.
    if (const std::optional<int> number = parseRevealRequest(typed))
        return {DiceAudience::everyone(), reveal(speaker, *number, gameMasterSeat)};
    if (isHelpRequest(typed)) {
        DiceAnswer answer;
        for (const std::string& line : helpLines())
            answer.lines.push_back(
                {std::string(kDiceBotPrefix) + line, DiceAudience::only({speaker.seat})});
        return answer;
    }
    return roll(speaker, chatLine, dice, gameMasterSeat);
}

std::vector<std::string> DiceTable::helpLines() const {
    const std::string_view text = m_system ? m_system->helpText() : generalDiceHelp();
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // The test is <= so that what follows the last line break is taken too: "a\nb" gives "a" and
    // "b", "a\n" gives "a" and an empty line, and an empty text gives one empty line. Setting pos
    // past the size ends the loop.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

bool DiceTable::asksForRoll(std::string_view typed) const {
    return asksForRoll(TypedDice(typed));
}

bool DiceTable::asksForRoll(const TypedDice& typed) const {
    return looksLikeDiceCommand(typed) || (m_system && isSystemCommand(typed.typed, *m_system));
}

DiceAnswer DiceTable::roll(const DiceSpeaker& speaker, std::string_view chatLine,
                           const TypedDice& typed, SeatId gameMasterSeat) {
    const std::optional<DiceOutcome> outcome = rollWithinDiceBudget(typed, *m_source, m_system);
    // No command: the default answer leaves the typed line to everyone and adds nothing.
    if (!outcome)
        return {};
    DiceAnswer answer;
    std::vector<DiceTableLine>& lines = answer.lines;
    const std::vector<SeatId> few = seatsOf(speaker.seat, gameMasterSeat);
    // A secret command past a limit rolls nothing, but its line was still typed in secret.
    if (outcome->secret)
        answer.typedLine = DiceAudience::only(few);
    // Returns before a number is taken, so a refused secret roll leaves no gap in the numbers and
    // nothing to reveal.
    if (outcome->refusal) {
        lines.push_back({diceBotLine(speaker.name, diceRefusalText(*outcome->refusal)),
                         DiceAudience::only({speaker.seat})});
        return answer;
    }
    if (!outcome->secret) {
        for (const std::string& result : boundedResults(outcome->lines, speaker.name, ""))
            lines.push_back({diceBotLine(speaker.name, result), DiceAudience::everyone()});
        return answer;
    }
    const int number = ++m_lastNumber;
    // The secret tag is the longer one, so the revealed line shows the same result.
    std::vector<std::string> results =
        boundedResults(outcome->lines, speaker.name, secretTag(number));
    // The results are copied into the lines here because they are moved into the kept secret
    // further down. They are kept without a tag, since the reveal adds another one.
    for (const std::string& result : results)
        lines.push_back(
            {diceBotLine(speaker.name, result + secretTag(number)), DiceAudience::only(few)});
    lines.push_back({secretRollLine(speaker.name, number), DiceAudience::allBut(few)});
    // The seats are those of the moment of the roll. Someone who becomes game master later is not
    // among them and gets the typed line with the reveal.
    SecretResult secret{number, speaker.seat, speaker.name, std::move(results),
                        std::string(chatLine), few, false, {}, {}};
    // The commitment is made from revealedLines, the same function the reveal uses, so both work
    // on identical text. It has to be complete before keep takes the secret over.
    if (m_sha256) {
        secret.nonce = newRollNonce();
        secret.commitment = commitmentOf(*m_sha256, secret.nonce, revealedLines(secret));
        // The few read the results, the others the line that tells of the roll: each hears of
        // the commitment once.
        const RollNote note{number, secret.commitment, std::nullopt};
        lines.front().note = note;
        lines.back().note = note;
    }
    keep(std::move(secret));
    return answer;
}

// The size is counted before the move, which may leave the string empty.
void DiceTable::keep(SecretResult secret) {
    m_keptLineBytes += secret.typedLine.size();
    m_secrets.push_back(std::move(secret));
    // Forgets from the front, the oldest first: the 1001st secret pushes out the first. One typed
    // line longer than the byte limit drops itself as well; the loop then ends with an empty deque
    // and a count of 0.
    while (m_secrets.size() > kKeptSecretResults || m_keptLineBytes > kKeptSecretLineBytes) {
        m_keptLineBytes -= m_secrets.front().typedLine.size();
        m_secrets.pop_front();
    }
}

std::vector<DiceTableLine> DiceTable::reveal(const DiceSpeaker& speaker, int number,
                                             SeatId gameMasterSeat) {
    // Points into the deque, so nothing may be added to or removed from m_secrets while it is in
    // use. A forgotten number gets the same answer as one that was never given.
    SecretResult* secret = find(number);
    if (!secret)
        return {{diceBotLine(speaker.name, unknownSecretText(number)),
                 DiceAudience::only({speaker.seat})}};
    // The game master is the one of now, not of the time of the roll. An empty rollerSeat equals
    // no seat, so after the roller has left only the game master passes.
    if (speaker.seat != gameMasterSeat && secret->rollerSeat != speaker.seat)
        return {{diceBotLine(speaker.name, refusedRevealText(number)),
                 DiceAudience::only({speaker.seat})}};
    // A repeated reveal shows the results again but not the typed line: the exchange sets the flag
    // and hands back its old value.
    std::vector<DiceTableLine> lines;
    // Once revealed, everyone has seen the typed line.
    if (!std::exchange(secret->revealed, true))
        lines.push_back({secret->typedLine, DiceAudience::allBut(secret->sawTypedLine)});
    // Index of the first result line, 1 when the typed line goes before it and 0 otherwise, so
    // that the note lands on a result.
    const std::size_t first = lines.size();
    for (std::string& line : revealedLines(*secret))
        lines.push_back({std::move(line), DiceAudience::everyone()});
    // The lines are built anew for the proof because the loop above moved its strings away.
    if (!secret->commitment.empty() && lines.size() > first)
        lines[first].note = RollNote{number, secret->commitment,
                                     RollProof{hexOf(secret->nonce), "", revealedLines(*secret)}};
    return lines;
}

// What the commitment binds: the lines as the reveal shows them, before any prefix.
std::vector<std::string> DiceTable::revealedLines(const SecretResult& secret) {
    // The name is the one stored with the roll: a later change of name must not alter the text
    // that was committed to.
    std::vector<std::string> lines;
    for (const std::string& result : secret.lines)
        lines.push_back(diceBotLine(secret.rollerName, result + revealedTag(secret.number)));
    return lines;
}

// The results stay, and the game master can still reveal them. Without the reset, whoever took the
// same seat next would count as the roller.
void DiceTable::seatLeft(SeatId seat) {
    for (SecretResult& secret : m_secrets) {
        if (secret.rollerSeat == seat)
            secret.rollerSeat.reset();
    }
}

// The numbers may start again only because the deque is emptied with them; older, higher numbers
// left in it would break the order find needs.
void DiceTable::clear() {
    m_secrets.clear();
    m_keptLineBytes = 0;
    m_lastNumber = 0;
}

// The search gives the first number not below the wanted one, so equality is checked as well: with
// 1 to 4 forgotten, asking for 3 lands on 5 and must give null.
DiceTable::SecretResult* DiceTable::find(int number) {
    // Numbers rise along the deque.
    const auto it = std::lower_bound(
        m_secrets.begin(), m_secrets.end(), number,
        [](const SecretResult& secret, int wanted) { return secret.number < wanted; });
    return it != m_secrets.end() && it->number == number ? &*it : nullptr;
}

} // namespace tablelink
