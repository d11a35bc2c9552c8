/*
 * Builds the list of secret results from chat lines given one at a time, in the order they
 * arrived. A participant's line is remembered for just one call, so that a secret result coming
 * directly after it can take its comment. A DiceBot line with a tagged result then opens an entry,
 * adds a roll to one or marks one revealed, with the number deciding which entry is meant.
 */
#include "core/dice/secret_results.h"

#include "core/base/speaker_split.h"
#include "core/base/utf8_text.h"
#include "core/dice/dice_bot_text.h"
#include "core/dice/dice_command_text.h"

#include <algorithm>
#include <utility>

namespace tablelink {

namespace {

// What follows the dice command in a typed text, the blanks between them aside.
std::string commentOf(std::string_view typed) {
    const std::optional<DiceCommandText> command = diceCommandText(typed);
    if (!command)
        return {};
    // Takes one UTF-8 step in `typed` for each unit of the command, because pos must be a byte
    // offset and a character can take several bytes.
    std::size_t pos = 0;
    for (std::size_t i = 0; i < command->original.size(); ++i)
        pos += utf8Step(typed, pos).length;
    std::u32string comment = decodeUtf8(typed.substr(pos)).value_or(U"");
    const auto first = std::find_if_not(comment.begin(), comment.end(),
                                        [](char32_t c) { return c == U' ' || c == U'\u3000'; });
    comment.erase(comment.begin(), first);
    return encodeUtf8(comment);
}

} // namespace

const SecretResultEntry* SecretResults::take(std::string_view line, const LocalTime& time) {
    // Emptied on every call, whatever the line turns out to be, so a typed line can't lend its
    // comment to a result further down.
    std::optional<TypedLine> before = std::exchange(m_lastTyped, std::nullopt);
    if (!isDiceBotLine(line)) {
        const SpeakerSplit split = splitSpeaker(line);
        if (split.speaker)
            m_lastTyped = TypedLine{std::string(*split.speaker), std::string(split.text)};
        return nullptr;
    }
    auto tagged = parseTaggedResult(line);
    if (!tagged)
        return nullptr;
    SecretResultEntry* entry = find(tagged->number);
    if (tagged->revealed) {
        // A second reveal of the same number changes nothing and so reports no entry.
        if (!entry || entry->revealed)
            return nullptr;
        entry->revealed = true;
        return entry;
    }
    // The lines of one repeated roll come one after another under one number.
    if (entry) {
        // A number already revealed, or held by another roller, is not a further line of the same
        // roll, and the entry stays as it is.
        if (entry->revealed || entry->roller != tagged->roller)
            return nullptr;
        entry->results.push_back(std::move(tagged->result));
        return entry;
    }
    // Makes room before adding, so the list never grows past the limit. The front entry is the
    // oldest, as new ones go to the back.
    if (m_entries.size() == kListedSecretResults)
        m_entries.erase(m_entries.begin());
    SecretResultEntry added;
    added.time = time;
    added.roller = std::move(tagged->roller);
    added.command = std::move(tagged->command);
    // The line before may be someone else's chat, so its speaker must be the roller. The
    // comparison uses added.roller because tagged->roller has been moved from.
    if (before && before->speaker == added.roller)
        added.comment = commentOf(before->text);
    added.results.push_back(std::move(tagged->result));
    added.number = tagged->number;
    m_entries.push_back(std::move(added));
    return &m_entries.back();
}

// Gives a pointer into the list so that take can change the entry in place, or null when no entry
// has the number.
SecretResultEntry* SecretResults::find(int number) {
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(),
                     [number](const SecretResultEntry& e) { return e.number == number; });
    return it == m_entries.end() ? nullptr : &*it;
}

} // namespace tablelink
