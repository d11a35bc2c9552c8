/*
 * Tabs over the chat log that pick which lines are in view and count the lines arriving out of
 * sight. m_names and m_unread run parallel to the tabs, with the All tab at index 0, so the
 * table's tab n sits at bar index n + 1. Rebuilding the tabs resets the counts, choosing a tab
 * clears its own, and viewChanged tells listeners to filter the log again.
 */
#include "ui/chat_tab_bar.h"

#include "qtnet/display_text.h"

namespace tablelink {

ChatTabBar::ChatTabBar(QWidget* parent) : QTabBar(parent) {
    setDrawBase(false);
    setExpanding(false);
    setDocumentMode(true);
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        // The index is -1 when the bar has no tab left.
        if (index < 0 || static_cast<std::size_t>(index) >= m_unread.size())
            return;
        m_unread[static_cast<std::size_t>(index)] = 0;
        showCount(index);
        emit viewChanged();
    });
}

void ChatTabBar::showTableTabs(const std::vector<std::string>& names) {
    std::vector<QString> wanted{tr("All")};
    for (const std::string& name : names)
        wanted.push_back(displayText(name));
    if (wanted == m_names)
        return;
    // Compared by the stored name, since a tab's text may carry a count.
    const QString current =
        currentIndex() >= 0 && static_cast<std::size_t>(currentIndex()) < m_names.size()
            ? m_names[static_cast<std::size_t>(currentIndex())]
            : tr("All");
    {
        // Removing and adding tabs would report passing choices, so viewChanged waits until this
        // blocker is gone.
        const QSignalBlocker quiet(this);
        while (count() > 0)
            removeTab(0);
        m_names = wanted;
        m_unread.assign(m_names.size(), 0);
        int keep = 0;
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            addTab(m_names[i]);
            if (m_names[i] == current)
                keep = static_cast<int>(i);
        }
        setCurrentIndex(keep);
    }
    emit viewChanged();
}

std::optional<std::size_t> ChatTabBar::currentTableTab() const {
    if (currentIndex() <= 0)
        return std::nullopt;
    return static_cast<std::size_t>(currentIndex() - 1);
}

bool ChatTabBar::shows(const LogLine& line) const {
    const auto tab = currentTableTab();
    return !tab || line.kind == LogLineKind::Notice || line.tab == *tab;
}

void ChatTabBar::lineArrived(const LogLine& line) {
    if (line.kind == LogLineKind::Notice || line.origin != LineOrigin::Live || shows(line) ||
        m_unread.empty())
        return;
    const std::size_t own = line.tab + 1;
    // A line of tab 2 raises indexes 0 and 3. Neither is in view here, because shows() accepts
    // each line while All is current.
    for (std::size_t index : {std::size_t{0}, own}) {
        if (index < m_unread.size()) {
            ++m_unread[index];
            showCount(static_cast<int>(index));
        }
    }
}

int ChatTabBar::unreadCount(int tabIndex) const {
    return tabIndex >= 0 && static_cast<std::size_t>(tabIndex) < m_unread.size()
               ? m_unread[static_cast<std::size_t>(tabIndex)]
               : 0;
}

void ChatTabBar::showCount(int tabIndex) {
    const auto i = static_cast<std::size_t>(tabIndex);
    setTabText(tabIndex, m_unread[i] > 0
                             ? QStringLiteral("%1 (%2)").arg(m_names[i]).arg(m_unread[i])
                             : m_names[i]);
}

} // namespace tablelink
