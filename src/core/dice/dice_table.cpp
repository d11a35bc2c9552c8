#include "core/dice/dice_table.h"

#include "core/dice/dice_bot_text.h"
#include "core/dice/dice_line_bounds.h"
#include "core/dice/dice_roller.h"
#include "core/dice/reveal_request.h"

#include <algorithm>

namespace tablelink {

namespace {

std::string unknownSecretText(int number) {
    return "シークレットダイス #" + std::to_string(number) + " はありません";
}

std::string refusedRevealText(int number) {
    return "シークレットダイス #" + std::to_string(number) +
           " を公開できるのはロールした人とゲームマスターだけです";
}

std::vector<SeatId> seatsOf(SeatId roller, SeatId gameMaster) {
    std::vector<SeatId> seats{roller};
    if (gameMaster != roller)
        seats.push_back(gameMaster);
    return seats;
}

// Each result within the bound of its DiceBot line, whatever system rolled it.
std::vector<std::string> boundedResults(const std::vector<std::string>& results,
                                        std::string_view name, std::string_view tag) {
    const std::size_t frame = characterCount(diceBotLine(name, tag));
    const std::size_t room =
        kMaxResultLineCharacters > frame ? kMaxResultLineCharacters - frame : 0;
    std::vector<std::string> bounded;
    for (const std::string& result : results)
        bounded.push_back(elidedResult(result, room));
    return bounded;
}

} // namespace

DiceTable::DiceTable(DiceSource& source) : m_source(&source) {}

std::vector<DiceTableLine> DiceTable::take(const DiceSpeaker& speaker, std::string_view typed,
                                           SeatId gameMasterSeat) {
    if (const std::optional<int> number = parseRevealRequest(typed))
        return reveal(speaker, *number, gameMasterSeat);
    return roll(speaker, typed, gameMasterSeat);
}

std::vector<DiceTableLine> DiceTable::roll(const DiceSpeaker& speaker, std::string_view typed,
                                           SeatId gameMasterSeat) {
    const std::optional<DiceOutcome> outcome =
        rollWithinDiceBudget(*m_source, [&](DiceSource& dice) { return rollDice(typed, dice); });
    if (!outcome)
        return {};
    std::vector<DiceTableLine> lines;
    if (outcome->notice) {
        lines.push_back({diceBotLine(speaker.name, diceNoticeText(*outcome->notice)),
                         DiceAudience::only({speaker.seat})});
        return lines;
    }
    if (!outcome->secret) {
        for (const std::string& result : boundedResults(outcome->lines, speaker.name, ""))
            lines.push_back({diceBotLine(speaker.name, result), DiceAudience::everyone()});
        return lines;
    }
    const int number = ++m_lastNumber;
    // The secret tag is the longer one, so the revealed line shows the same result.
    std::vector<std::string> results =
        boundedResults(outcome->lines, speaker.name, secretTag(number));
    const std::vector<SeatId> few = seatsOf(speaker.seat, gameMasterSeat);
    for (const std::string& result : results)
        lines.push_back(
            {diceBotLine(speaker.name, result + secretTag(number)), DiceAudience::only(few)});
    lines.push_back({secretNoticeLine(speaker.name, number), DiceAudience::allBut(few)});
    m_secrets.push_back({number, speaker.seat, speaker.name, std::move(results)});
    if (m_secrets.size() > kKeptSecretResults)
        m_secrets.pop_front();
    return lines;
}

std::vector<DiceTableLine> DiceTable::reveal(const DiceSpeaker& speaker, int number,
                                             SeatId gameMasterSeat) {
    const SecretResult* secret = find(number);
    if (!secret)
        return {{diceBotLine(speaker.name, unknownSecretText(number)),
                 DiceAudience::only({speaker.seat})}};
    if (speaker.seat != gameMasterSeat && secret->rollerSeat != speaker.seat)
        return {{diceBotLine(speaker.name, refusedRevealText(number)),
                 DiceAudience::only({speaker.seat})}};
    std::vector<DiceTableLine> lines;
    for (const std::string& result : secret->lines)
        lines.push_back({diceBotLine(secret->rollerName, result + revealedTag(number)),
                         DiceAudience::everyone()});
    return lines;
}

void DiceTable::seatLeft(SeatId seat) {
    for (SecretResult& secret : m_secrets) {
        if (secret.rollerSeat == seat)
            secret.rollerSeat.reset();
    }
}

void DiceTable::clear() {
    m_secrets.clear();
    m_lastNumber = 0;
}

const DiceTable::SecretResult* DiceTable::find(int number) const {
    // Numbers rise along the deque.
    const auto it = std::lower_bound(
        m_secrets.begin(), m_secrets.end(), number,
        [](const SecretResult& secret, int wanted) { return secret.number < wanted; });
    return it != m_secrets.end() && it->number == number ? &*it : nullptr;
}

} // namespace tablelink
