#include "core/dice/dice_table.h"

#include "core/dice/dice_bot_text.h"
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
    const std::optional<DiceOutcome> outcome = rollDice(typed, *m_source);
    if (!outcome)
        return {};
    std::vector<DiceTableLine> lines;
    if (outcome->notice) {
        lines.push_back({diceBotLine(speaker.name, diceNoticeText(*outcome->notice)),
                         DiceAudience::only({speaker.seat})});
        return lines;
    }
    if (!outcome->secret) {
        for (const std::string& result : outcome->lines)
            lines.push_back({diceBotLine(speaker.name, result), DiceAudience::everyone()});
        return lines;
    }
    const int number = ++m_lastNumber;
    const std::vector<SeatId> few = seatsOf(speaker.seat, gameMasterSeat);
    for (const std::string& result : outcome->lines)
        lines.push_back(
            {diceBotLine(speaker.name, result + secretTag(number)), DiceAudience::only(few)});
    lines.push_back({secretNoticeLine(speaker.name, number), DiceAudience::allBut(few)});
    m_secrets.push_back({number, speaker.seat, speaker.name, outcome->lines});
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
