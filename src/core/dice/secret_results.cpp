#include "core/dice/secret_results.h"

#include "core/dice/dice_bot_text.h"

#include <algorithm>

namespace tablelink {

const SecretResultEntry* SecretResults::take(std::string_view line, const LocalTime& time) {
    auto tagged = parseTaggedResult(line);
    if (!tagged)
        return nullptr;
    SecretResultEntry* entry = find(tagged->number);
    if (tagged->revealed) {
        if (!entry || entry->revealed)
            return nullptr;
        entry->revealed = true;
        return entry;
    }
    // The lines of one repeated roll come one after another under one number.
    if (entry) {
        if (entry->revealed || entry->roller != tagged->roller)
            return nullptr;
        entry->results.push_back(std::move(tagged->result));
        return entry;
    }
    if (m_entries.size() == kListedSecretResults)
        m_entries.erase(m_entries.begin());
    SecretResultEntry added;
    added.time = time;
    added.roller = std::move(tagged->roller);
    added.command = std::move(tagged->command);
    added.results.push_back(std::move(tagged->result));
    added.number = tagged->number;
    m_entries.push_back(std::move(added));
    return &m_entries.back();
}

SecretResultEntry* SecretResults::find(int number) {
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(),
                     [number](const SecretResultEntry& e) { return e.number == number; });
    return it == m_entries.end() ? nullptr : &*it;
}

} // namespace tablelink
