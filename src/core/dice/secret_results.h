#pragma once
// The secret results this station has received, read from the DiceBot lines of its chat log, for
// the game master screen: each roll with its number, the comment typed after its command, and
// whether it has been revealed since. A secret roll's typed line reaches the same stations as its
// result, just before it.

#include "core/base/local_time.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

struct SecretResultEntry {
    LocalTime time; // when its first line arrived
    std::string roller;
    std::string command;              // "2D6"
    std::string comment;              // "聞き耳" of "S2D6 聞き耳", when its line came here
    std::vector<std::string> results; // one per roll: three for "Sx3 2D6"
    int number = 0;
    bool revealed = false;
    bool operator==(const SecretResultEntry&) const = default;
};

// The oldest are forgotten past this many, as the serving station forgets them.
inline constexpr std::size_t kListedSecretResults = 1000;

class SecretResults {
public:
    // The entry that `line` added or changed, none for every other line. A revealed line marks
    // its entry; one whose secret line never came here (it went to another game master) adds
    // nothing. The pointer holds until the next change.
    const SecretResultEntry* take(std::string_view line, const LocalTime& time);
    // A new table numbers its rolls from 1 again.
    void clear() { m_entries.clear(); }

    // Oldest first; the numbers rise along the list.
    const std::vector<SecretResultEntry>& entries() const { return m_entries; }

private:
    struct TypedLine {
        std::string speaker;
        std::string text;
    };

    SecretResultEntry* find(int number);

    std::vector<SecretResultEntry> m_entries;
    std::optional<TypedLine> m_lastTyped; // the line before, when it was a participant's
};

} // namespace tablelink
