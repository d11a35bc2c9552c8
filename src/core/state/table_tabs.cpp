/*
 * Turns a list of tab names into text and back, and finds the tab a chat line belongs to. Typed
 * lists and announcements both end in fromTyped(), so one set of rules decides which names a table
 * can have. Names are checked as code points and kept as UTF-8. A list holds at least one name,
 * which first() and place() rely on.
 */
#include "core/state/table_tabs.h"

#include "core/base/utf8_text.h"

#include <algorithm>

namespace tablelink {

namespace {

constexpr std::string_view kAnnouncementHead = "タブ: ";
constexpr std::string_view kSeparator = " / ";

bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u3000';
}

std::u32string trimmed(std::u32string text) {
    while (!text.empty() && isBlank(text.front()))
        text.erase(text.begin());
    while (!text.empty() && isBlank(text.back()))
        text.pop_back();
    return text;
}

// A name must survive the announcement and the prefix unchanged, and look like a tab's name.
bool usableName(const std::u32string& name, std::string* why) {
    const auto fail = [&](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (name.empty())
        return fail("タブの名前が空です");
    // Counted in code points, not bytes: 16 kana pass although they take 48 bytes.
    if (name.size() > TableTabs::MaxNameCharacters)
        return fail("タブの名前は 16 文字までです");
    // A bracket would end the prefix too early, and a slash or comma could split the name when the
    // list is read back.
    for (char32_t c : name) {
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == U'[' || c == U']' ||
            c == U'［' || c == U'］' || c == U'/' || c == U'／' || c == U',' || c == U'，' ||
            c == U'、' || c == ReplacementCharacter)
            return fail("タブの名前に使えない文字があります");
    }
    return true;
}

} // namespace

TableTabs::TableTabs() : m_names{"メイン", "雑談"} {}

std::optional<TableTabs> TableTabs::fromTyped(std::string_view typed, std::string* why) {
    const std::optional<std::u32string> text = decodeUtf8(typed);
    if (!text) {
        if (why)
            *why = "タブの名前に使えない文字があります";
        return std::nullopt;
    }
    // It starts with one part, so empty text gives one empty name. That is refused like the gap in
    // "a,,b" or the end of "a,".
    std::vector<std::u32string> parts(1);
    for (char32_t c : *text) {
        if (c == U',' || c == U'，' || c == U'、')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    std::vector<std::string> names;
    for (std::u32string& part : parts) {
        part = trimmed(std::move(part));
        if (!usableName(part, why))
            return std::nullopt;
        std::string encoded = encodeUtf8(part);
        // Compared after trimming, so "a, a" counts as a duplicate.
        if (std::find(names.begin(), names.end(), encoded) != names.end()) {
            if (why)
                *why = "同じ名前のタブがあります";
            return std::nullopt;
        }
        names.push_back(std::move(encoded));
    }
    if (names.size() > MaxTabs) {
        if (why)
            *why = "タブは 8 個までです";
        return std::nullopt;
    }
    return TableTabs(std::move(names));
}

std::string TableTabs::announcement() const {
    std::string text(kAnnouncementHead);
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (i > 0)
            text += kSeparator;
        text += m_names[i];
    }
    return text;
}

std::optional<TableTabs> TableTabs::fromAnnouncement(std::string_view diceBotText) {
    if (!diceBotText.starts_with(kAnnouncementHead))
        return std::nullopt;
    std::string typed;
    std::string_view rest = diceBotText.substr(kAnnouncementHead.size());
    for (std::size_t at; (at = rest.find(kSeparator)) != std::string_view::npos;) {
        // Rewritten as a typed list: "メイン / 雑談" becomes "メイン,雑談". A received list thus passes the
        // same checks as one typed here.
        typed.append(rest.substr(0, at)).push_back(',');
        rest.remove_prefix(at + kSeparator.size());
    }
    typed.append(rest);
    return fromTyped(typed);
}

TableTabs::Placement TableTabs::place(std::string_view text) const {
    // Every line is placed: most begin with no bracket at all.
    if (!text.starts_with("[") && !text.starts_with("［"))
        return {};
    // The prefix lies within its first bytes; the cut falls between two code points.
    std::size_t head = std::min(text.size(), MaxNameCharacters * 4 + 8);
    // A byte of the form 10xxxxxx continues a code point. Stepping back to its first byte keeps a
    // long line from failing to decode merely because of the cut at 72 bytes.
    while (head < text.size() && (static_cast<unsigned char>(text[head]) & 0xC0) == 0x80)
        --head;
    const std::optional<std::u32string> decoded = decodeUtf8(text.substr(0, head));
    if (!decoded || decoded->empty())
        return {};
    const char32_t open = decoded->front();
    const char32_t close = open == U'[' ? U']' : U'］';
    if (open != U'[' && open != U'［')
        return {};
    // The closing bracket must have the width of the opening one; "[雑談］" stays in the first tab.
    const std::size_t end = decoded->find(close, 1);
    if (end == std::u32string::npos)
        return {};
    const std::string name = encodeUtf8(decoded->substr(1, end - 1));
    // The search skips the first tab, so "[メイン] text" is placed there with its prefix kept as
    // text. The match is exact: blanks inside the brackets prevent it.
    const auto it = std::find(m_names.begin() + 1, m_names.end(), name);
    if (it == m_names.end())
        return {};
    std::size_t after = end + 1;
    if (after < decoded->size() && isBlank((*decoded)[after]))
        ++after;
    // Encoded again because textStart counts bytes of the original text: "[雑談] hi" gives 1 + 6 + 1
    // + 1 = 9. One blank at most is skipped.
    return {static_cast<std::size_t>(it - m_names.begin()),
            encodeUtf8(decoded->substr(0, after)).size()};
}

std::string TableTabs::prefixOf(std::size_t tab) const {
    if (tab == 0 || tab >= m_names.size())
        return {};
    return "[" + m_names[tab] + "] ";
}

} // namespace tablelink
