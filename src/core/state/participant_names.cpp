#include "core/state/participant_names.h"

#include <unordered_set>

namespace tablelink {

std::string tableName(std::string_view declared, const std::vector<std::string>& otherNames,
                      const WireReading& wire) {
    // Two names whose bytes on the wire are the same are one name at every station of the
    // table, whatever the server read.
    const std::string base =
        wire ? normalizedName(wire(normalizedName(declared))) : normalizedName(declared);
    std::unordered_set<std::string> taken;
    for (const std::string& other : otherNames)
        taken.insert(nameIdentity(other));
    // Among n other names, one of the first n + 1 candidates is free.
    for (std::size_t n = 1;; ++n) {
        const std::string suffix = n == 1 ? std::string() : " (" + std::to_string(n) + ")";
        std::string candidate = displayNameForm(base, MaxNameBytes - suffix.size()) + suffix;
        if (!taken.contains(nameIdentity(candidate)))
            return candidate;
    }
}

std::string normalizedName(std::string_view declared) {
    std::string name = displayNameForm(declared);
    if (name.empty() || isDiceBotName(name))
        return std::string(FallbackName);
    return name;
}

} // namespace tablelink
