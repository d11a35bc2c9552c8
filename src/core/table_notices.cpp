#include "core/table_notices.h"

#include "core/dice/dice_bot_text.h"

#include "core/base/notice_texts.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace tablelink {

TableNotices::TableNotices(StationState& state, NoticeSink& sink, std::function<void()> settleSoon)
    : m_state(state), m_sink(sink), m_settleSoon(std::move(settleSoon)) {
    // Joining a mode already running: what it holds now is its starting point.
    startMode(state.mode());
    if (m_mode != StationMode::None) {
        m_rows = state.userList().rows();
        m_rowsKnown = !m_rows.empty();
        m_gmRow = state.gmIndex();
        m_gmKnown = m_gmRow >= 0;
    }
    m_state.addObserver(this);
}

TableNotices::~TableNotices() {
    m_state.removeObserver(this);
}

void TableNotices::settle() {
    decideGameMaster();
}

void TableNotices::chatLineAppended(const LogLine& line) {
    if (m_mode == StationMode::Client && line.origin == LineOrigin::Live &&
        line.text == kTableEndedLine)
        m_tableEnded = true;
}

void TableNotices::serverStarted(int port) {
    m_sink.notice(serverStartedNotice(port));
}

void TableNotices::disconnectRequested() {
    m_ownDisconnect = m_mode != StationMode::None;
}

void TableNotices::connectFailed() {
    m_sink.notice(std::string(ConnectFailedNotice));
}

void TableNotices::modeChanged(StationMode mode) {
    const StationMode ended = m_mode;
    const bool ownDisconnect = m_ownDisconnect;
    const bool tableEnded = m_tableEnded;
    startMode(mode);
    if (ended == StationMode::Client && !ownDisconnect)
        m_sink.notice(std::string(tableEnded ? TableEndedNotice : ConnectionLostNotice));
    else if (ended != StationMode::None)
        m_sink.notice(std::string(DisconnectedNotice));
    if (mode == StationMode::Client)
        m_sink.notice(std::string(ConnectedNotice));
}

void TableNotices::startMode(StationMode mode) {
    m_mode = mode;
    m_ownDisconnect = false;
    m_tableEnded = false;
    m_rowsKnown = false;
    m_rows.clear();
    m_gmKnown = false;
    m_gmRow = -1;
    m_gmPending = false;
}

void TableNotices::userListChanged(const UserList& list) {
    if (m_mode == StationMode::None)
        return;
    const std::vector<std::string>& rows = list.rows();
    if (m_rowsKnown && m_mode == StationMode::Server && rows.size() != m_rows.size()) {
        // A join or a departure, which the server's handler tells right after.
        m_rows = rows;
        return;
    }
    if (m_rowsKnown) {
        tellListChange(rows);
        m_rows = rows;
    } else {
        // A client may hear of an empty list before its own; the first real list is the start.
        m_rows = rows;
        m_rowsKnown = !rows.empty();
    }
    decideGameMaster();
}

namespace {

using Rows = std::vector<std::string>;

// The number of rows at the start that both lists share.
int sharedStart(const Rows& a, const Rows& b) {
    const std::size_t shorter = std::min(a.size(), b.size());
    const auto end = a.begin() + static_cast<std::ptrdiff_t>(shorter);
    return static_cast<int>(std::mismatch(a.begin(), end, b.begin()).first - a.begin());
}

// True when `longer` is `shorter` with one row inserted at `at`.
bool insertedAt(const Rows& shorter, const Rows& longer, int at) {
    return longer.size() == shorter.size() + 1 &&
           std::equal(shorter.begin() + at, shorter.end(), longer.begin() + at + 1);
}

} // namespace

void TableNotices::tellListChange(const Rows& rows) {
    const Rows& old = m_rows;
    if (rows.size() == old.size()) {
        const int at = sharedStart(old, rows);
        if (at == static_cast<int>(rows.size()))
            return;
        if (std::equal(old.begin() + at + 1, old.end(), rows.begin() + at + 1))
            m_sink.notice(renamedNotice(old[static_cast<std::size_t>(at)],
                                        rows[static_cast<std::size_t>(at)]));
        else
            tellWholesale(rows);
        return;
    }
    const int at = sharedStart(old, rows);
    if (insertedAt(old, rows, at)) {
        // Names are unique at a table: a row under this station's own name is its own, which
        // comes in after the list when its join waited for its hello (a station coming back).
        const std::string& joined = rows[static_cast<std::size_t>(at)];
        if (m_mode != StationMode::Client || joined != m_state.ownUserName())
            m_sink.notice(joinedNotice(joined));
        if (m_gmRow >= at)
            ++m_gmRow;
    } else if (insertedAt(rows, old, at)) {
        tellDeparture(at);
    } else {
        tellWholesale(rows);
    }
}

// Removing any row of a run of equal names gives the same list; the one taken keeps the game
// master where it can, as the handlers move the index off a departing row before removing it.
void TableNotices::tellDeparture(int at) {
    const auto name = [&](int row) -> const std::string& {
        return m_rows[static_cast<std::size_t>(row)];
    };
    int start = at;
    while (start > 0 && name(start - 1) == name(at))
        --start;
    int end = at + 1;
    while (end < static_cast<int>(m_rows.size()) && name(end) == name(at))
        ++end;
    int removed = at;
    if (end - start > 1 && m_gmRow >= start && m_gmRow < end)
        removed = m_gmRow == start ? start + 1 : start;
    m_sink.notice(leftNotice(name(removed)));
    followDeparture(removed);
}

void TableNotices::participantJoined(const std::string& name) {
    if (m_mode != StationMode::Server || !m_rowsKnown)
        return;
    m_sink.notice(joinedNotice(name));
    decideGameMaster();
}

void TableNotices::participantLeft(const std::string& name, int row) {
    if (m_mode != StationMode::Server || !m_rowsKnown)
        return;
    m_sink.notice(leftNotice(name));
    followDeparture(row);
    decideGameMaster();
}

// The told game master's row after `row` is gone.
void TableNotices::followDeparture(int row) {
    if (m_gmRow == row)
        m_gmRow = -1;
    else if (m_gmRow > row)
        --m_gmRow;
}

void TableNotices::tellWholesale(const Rows& rows) {
    const Rows& old = m_rows;
    std::unordered_map<std::string_view, int> unmatchedNew;
    for (const std::string& name : rows)
        ++unmatchedNew[name];
    std::unordered_map<std::string_view, int> unmatchedOld;
    for (const std::string& name : old) {
        int& left = unmatchedNew[name];
        if (left > 0)
            --left;
        else
            ++unmatchedOld[name];
    }
    for (const std::string& name : old) {
        int& count = unmatchedOld[name];
        if (count > 0) {
            --count;
            m_sink.notice(leftNotice(name));
        }
    }
    for (const std::string& name : rows) {
        int& count = unmatchedNew[name];
        if (count > 0) {
            --count;
            m_sink.notice(joinedNotice(name));
        }
    }
    if (m_gmRow >= 0) {
        const auto it = std::find(rows.begin(), rows.end(), old[static_cast<std::size_t>(m_gmRow)]);
        m_gmRow = it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
    }
}

void TableNotices::gmIndexChanged(int) {
    if (m_mode == StationMode::None || m_gmPending)
        return;
    m_gmPending = true;
    if (m_settleSoon)
        m_settleSoon();
}

void TableNotices::decideGameMaster() {
    if (!m_gmPending)
        return;
    m_gmPending = false;
    const int index = m_state.gmIndex();
    if (index < 0 || index >= static_cast<int>(m_rows.size())) {
        m_gmRow = -1;
        return;
    }
    const bool first = !m_gmKnown;
    m_gmKnown = true;
    if (index == m_gmRow)
        return;
    m_gmRow = index;
    if (!first)
        m_sink.notice(gameMasterNotice(m_rows[static_cast<std::size_t>(index)]));
}

} // namespace tablelink
