#include "core/state/participant_names.h"

#include "core/base/character_classes.h"
#include "core/base/utf8_text.h"

#include <algorithm>
#include <unordered_set>

namespace tablelink {

namespace {

// Spaces, and the invisible characters that look like nothing at a name's edge.
bool looksBlank(char32_t c) {
    return c == U' ' || c == 0x00A0 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200D) ||
           c == 0x202F || c == 0x205F || c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

std::u32string cleanCodePoints(std::string_view declared) {
    std::u32string name;
    for (std::size_t pos = 0; pos < declared.size();) {
        const Utf8Step step = utf8Step(declared, pos);
        const char32_t c = step.codePoint;
        name +=
            isControlCharacter(c) || isLineOrParagraphSeparator(c) || isBidiControl(c) ? U' ' : c;
        pos += step.length;
    }
    return name;
}

void trimEnd(std::u32string& name) {
    while (!name.empty() && looksBlank(name.back()))
        name.pop_back();
}

void trim(std::u32string& name) {
    trimEnd(name);
    const auto first = std::find_if_not(name.begin(), name.end(), looksBlank);
    name.erase(name.begin(), first);
}

bool reservedForDice(std::u32string_view name) {
    constexpr std::u32string_view reserved = U"dicebot";
    if (name.size() < reserved.size())
        return false;
    for (std::size_t i = 0; i < reserved.size(); ++i) {
        const char32_t c = name[i] >= U'A' && name[i] <= U'Z' ? name[i] - U'A' + U'a' : name[i];
        if (c != reserved[i])
            return false;
    }
    return true;
}

std::size_t utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The longest start of `name` within `budget` bytes, ending in no blank, holding no " : ".
std::string fitted(std::u32string_view name, std::size_t budget) {
    std::u32string cut;
    std::size_t bytes = 0;
    for (const char32_t c : name) {
        bytes += utf8Length(c);
        if (bytes > budget)
            break;
        cut += c;
    }
    trimEnd(cut);

    std::u32string separated;
    for (std::size_t i = 0; i < cut.size(); ++i) {
        const bool speakerColon = cut[i] == U':' && (i + 1 == cut.size() || cut[i + 1] == U' ');
        while (speakerColon && !separated.empty() && separated.back() == U' ')
            separated.pop_back();
        separated += cut[i];
    }

    std::string out;
    for (const char32_t c : separated)
        appendUtf8(out, c);
    return out;
}

std::u32string baseName(std::string_view declared) {
    std::u32string name = cleanCodePoints(declared);
    trim(name);
    if (name.empty() || reservedForDice(name))
        name.assign(FallbackName.begin(), FallbackName.end());
    return name;
}

} // namespace

std::string tableName(std::string_view declared, const std::vector<std::string>& otherNames) {
    const std::u32string base = baseName(declared);
    const std::unordered_set<std::string_view> taken(otherNames.begin(), otherNames.end());
    // Among n other names, one of the first n + 1 candidates is free.
    for (std::size_t n = 1;; ++n) {
        const std::string suffix = n == 1 ? std::string() : " (" + std::to_string(n) + ")";
        std::string candidate = fitted(base, MaxNameBytes - suffix.size()) + suffix;
        if (!taken.contains(candidate))
            return candidate;
    }
}

std::string normalizedName(std::string_view declared) {
    return fitted(baseName(declared), MaxNameBytes);
}

} // namespace tablelink
