#pragma once
// The table's chat tabs, which the serving station holds and announces as a line of the dice:
//
//   DiceBot : タブ: メイン / 雑談 / 情報
//
// A line belongs to the tab its text begins with, as "[雑談] text" (full-width brackets too),
// when that tab is one of the list other than the first; every other line belongs to the first.
// Stations that know nothing of tabs show the prefix as the text it is.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

class TableTabs {
public:
    static constexpr std::size_t MaxTabs = 8;
    static constexpr std::size_t MaxNameCharacters = 16;

    // メイン and 雑談.
    TableTabs();

    const std::vector<std::string>& names() const { return m_names; }
    const std::string& first() const { return m_names.front(); }

    // The names as typed ("メイン,雑談,情報", full-width commas too); none when the list is not
    // one a table can have, with the reason in `why`.
    static std::optional<TableTabs> fromTyped(std::string_view typed, std::string* why = nullptr);

    // "タブ: メイン / 雑談 / 情報", the text after "DiceBot : ".
    std::string announcement() const;
    // The list a DiceBot line announces; none for any other line.
    static std::optional<TableTabs> fromAnnouncement(std::string_view diceBotText);

    // The index of the tab `text` belongs to, and where the text after its prefix begins.
    struct Placement {
        std::size_t tab = 0;
        std::size_t textStart = 0;
    };
    Placement place(std::string_view text) const;
    // "[雑談] " for any tab but the first, "" for the first.
    std::string prefixOf(std::size_t tab) const;

    bool operator==(const TableTabs&) const = default;

private:
    explicit TableTabs(std::vector<std::string> names) : m_names(std::move(names)) {}

    std::vector<std::string> m_names;
};

} // namespace tablelink
