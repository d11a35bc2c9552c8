/*
 * Collects secret rolls from tagged result lines, one entry per roll number. A roll's first line
 * opens its entry, further lines add results, and a reveal closes it. The returned bool says
 * whether the line changed the list.
 */
#include "core/secret_results.h"

#include "core/dice_bot_text.h"

#include <algorithm>

namespace tablelink {

bool SecretResults::take(std::string_view line, const LocalTime& time) {
    auto tagged = parseTaggedResult(line);
    if (!tagged)
        return false;
    SecretResultEntry* entry = find(tagged->number);
    if (tagged->revealed) {
        // A reveal needs an entry still hidden, so a second reveal of one number changes nothing.
        if (!entry || entry->revealed)
            return false;
        entry->revealed = true;
        return true;
    }
    // The lines of one repeated roll come one after another under one number.
    if (entry) {
        // Another roller under a known number is turned away rather than mixed into the first
        // one's results.
        if (entry->revealed || entry->roller != tagged->roller)
            return false;
        entry->results.push_back(std::move(tagged->result));
        return true;
    }
    m_entries.push_back({time,
                         std::move(tagged->roller),
                         std::move(tagged->command),
                         {std::move(tagged->result)},
                         tagged->number,
                         false});
    return true;
}

SecretResultEntry* SecretResults::find(int number) {
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(),
                     [number](const SecretResultEntry& e) { return e.number == number; });
    return it == m_entries.end() ? nullptr : &*it;
}

} // namespace tablelink
