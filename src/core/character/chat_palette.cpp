/*
 * Picks the lines to send out of a palette, gathers the variables and expands them in a line.
 * paletteVariables and Expander both pass names through keyOf, so a full-width and a half-width
 * spelling meet at one key. Inside Expander, expand and substitute call each other, one level per
 * nested value, and share one result, one stack of open names and one count of substitutions. Once
 * tooLong is set, nothing more is appended and the loops of all levels end.
 */
#include "core/character/chat_palette.h"

#include "core/base/full_width.h"
#include "core/base/utf8_text.h"

#include <algorithm>

namespace tablelink {

namespace {

constexpr std::string_view kFullWidthOpen = "\xEF\xBD\x9B";  // ｛
constexpr std::string_view kFullWidthClose = "\xEF\xBD\x9D"; // ｝

// A name that is not UTF-8 serves as its own key, bytes unchanged, so it can still be defined and
// found.
std::string keyOf(std::string_view name) {
    const auto codePoints = decodeUtf8(name);
    return codePoints ? encodeUtf8(toHalfWidth(*codePoints)) : std::string(name);
}

// The length of an opening brace at `pos`, 0 for none.
std::size_t openAt(std::string_view text, std::size_t pos) {
    if (text[pos] == '{')
        return 1;
    return text.substr(pos).starts_with(kFullWidthOpen) ? kFullWidthOpen.size() : 0;
}

std::size_t closeAt(std::string_view text, std::size_t pos) {
    if (text[pos] == '}')
        return 1;
    return text.substr(pos).starts_with(kFullWidthClose) ? kFullWidthClose.size() : 0;
}

void noteOnce(std::vector<std::string>& names, std::string_view name) {
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.emplace_back(name);
}

// Good for one run, since run moves the result out; the variables are held by reference and must
// outlive it.
class Expander {
public:
    explicit Expander(const PaletteVariables& variables) : m_variables(variables) {}

    PaletteExpansion run(std::string_view line) {
        expand(line, 0);
        return std::move(m_result);
    }

private:
    void append(std::string_view text) {
        if (m_result.tooLong)
            return;
        if (m_result.text.size() + text.size() > MaxExpandedBytes) {
            m_result.text.append(text.substr(0, MaxExpandedBytes - m_result.text.size()));
            m_result.tooLong = true;
            return;
        }
        m_result.text.append(text);
    }

    void expand(std::string_view text, int depth) {
        std::size_t pos = 0;
        while (pos < text.size() && !m_result.tooLong) {
            const std::size_t open = openAt(text, pos);
            if (open == 0) {
                // Copying single bytes is enough: in UTF-8 neither form of brace can begin in the
                // middle of another character.
                append(text.substr(pos, 1));
                ++pos;
                continue;
            }
            // The nearest close; a name holds no brace.
            std::size_t end = pos + open;
            std::size_t close = 0;
            while (end < text.size() && openAt(text, end) == 0 && (close = closeAt(text, end)) == 0)
                ++end;
            if (close == 0 || end == pos + open) {
                // Only the brace is copied, and scanning goes on right behind it: in "{a{b}" the
                // first brace stays as text and {b} is still expanded. "{}" stays as written too.
                append(text.substr(pos, open));
                pos += open;
                continue;
            }
            const std::string_view written = text.substr(pos, end + close - pos);
            substitute(text.substr(pos + open, end - pos - open), written, depth);
            pos = end + close;
        }
    }

    void substitute(std::string_view name, std::string_view written, int depth) {
        // Values that expand to nothing could still take exponential time.
        if (++m_substitutions > MaxPaletteSubstitutions) {
            // The byte limit cannot catch this case: if each value names the next one ten times,
            // the eighth name is met ten million times without a byte being appended.
            m_result.tooLong = true;
            return;
        }
        const std::string key = keyOf(name);
        const auto it = m_variables.find(key);
        if (it == m_variables.end()) {
            noteOnce(m_result.unknown, name);
            append(written);
            return;
        }
        // Keys are compared, so the other width of a name is still a loop. With A as "{B}" and B
        // as "{A}", expanding {A} gives "{A}" and notes A as recursive.
        const bool looped = std::find(m_open.begin(), m_open.end(), key) != m_open.end();
        // The outermost name has depth 0, so a chain of eight names is expanded and the ninth is
        // left as written.
        if (looped || depth >= MaxPaletteDepth) {
            noteOnce(m_result.recursive, name);
            append(written);
            return;
        }
        m_open.push_back(key);
        expand(it->second, depth + 1);
        // Closed again after its value, so "{A}{A}" expands both times; only nesting makes a loop.
        m_open.pop_back();
    }

    const PaletteVariables& m_variables;
    std::vector<std::string> m_open; // the names being expanded, outermost first
    std::size_t m_substitutions = 0;
    PaletteExpansion m_result;
};

// Empty text, or text ending in a newline, yields a last empty line, which both callers pass over.
template <typename F> void forEachLine(std::string_view text, F&& f) {
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        f(line);
        pos = end + 1;
    }
}

} // namespace

std::vector<std::string> paletteLines(std::string_view palette) {
    std::vector<std::string> lines;
    forEachLine(palette, [&](std::string_view line) {
        if (line.find_first_not_of(" \t") != std::string_view::npos && !line.starts_with("//"))
            lines.emplace_back(line);
    });
    return lines;
}

PaletteVariables paletteVariables(const Character& character) {
    PaletteVariables variables;
    // Later assignments overwrite earlier ones, so a status value wins over a parameter with the
    // same key.
    for (const auto* values : {&character.params, &character.status}) {
        for (const CharacterValue& value : *values)
            variables[keyOf(value.label)] = value.value;
    }
    forEachLine(character.palette, [&](std::string_view line) {
        if (!line.starts_with("//"))
            return;
        const std::size_t equals = line.find('=');
        // equals == 2 means an empty name, as in "//=5". The first = divides the line: "//A=B=C"
        // gives A the value "B=C".
        if (equals == std::string_view::npos || equals == 2)
            return;
        variables[keyOf(line.substr(2, equals - 2))] = std::string(line.substr(equals + 1));
    });
    return variables;
}

PaletteExpansion expandPalette(std::string_view line, const PaletteVariables& variables) {
    return Expander(variables).run(line);
}

} // namespace tablelink
