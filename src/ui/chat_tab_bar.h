#pragma once
// The tabs over the chat log: すべて, then the table's tabs as its server announced them, each with
// the count of its lines that came while it was out of sight. The current tab decides which lines
// the log shows and which tab a typed line speaks into.

#include <QTabBar>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/log/log_line.h"

namespace tablelink {

class ChatTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit ChatTabBar(QWidget* parent = nullptr);

    // The table's tabs, first one first; the current choice is kept while its name stays.
    void showTableTabs(const std::vector<std::string>& names);

    // None while すべて is current.
    std::optional<std::size_t> currentTableTab() const;
    // The table's tab a typed line goes to: the current one, or the first under すべて.
    std::size_t speakingTab() const { return currentTableTab().value_or(0); }
    // Whether the log shows `line` under the current tab: this station's notices show under all.
    bool shows(const LogLine& line) const;
    // A line out of sight counts as unread in its tab and in すべて.
    void lineArrived(const LogLine& line);
    int unreadCount(int tabIndex) const;

signals:
    void viewChanged();

private:
    void showCount(int tabIndex);

    std::vector<QString> m_names; // すべて first
    std::vector<int> m_unread;
};

} // namespace tablelink
