/*
 * Keeps one station's state and tells the observers of changes; the setters here return early on
 * an equal value, so nobody hears of it twice. A chat line goes through appendLine(), which
 * stamps, colours, places and seals it, puts it in m_chatLog and tells it. m_toldLines counts the
 * lines already told, so a line appended by an observer waits its turn. The user list calls back
 * into userListChanged(), which keeps the speaker colours and the game master's index in step with
 * the rows.
 */
#include "core/state/station_state.h"

#include "core/base/speaker_split.h"
#include "core/dice/game_systems.h"
#include "core/state/chat_line_kind.h"
#include "core/state/line_placement.h"

#include <algorithm>

namespace tablelink {

namespace {
const SystemClock systemClock;
} // namespace

StationState::StationState() : m_clock(&systemClock) {
    m_userList.setOnChange([this] { userListChanged(); });
}

void StationState::addObserver(StationObserver* observer) {
    m_observers.push_back(observer);
}

// notify() walks a copy of the list, so an observer removed while a change is being told may still
// be called and must live until that round ends.
void StationState::removeObserver(StationObserver* observer) {
    std::erase(m_observers, observer);
}

void StationState::setMode(StationMode mode) {
    if (mode == m_mode)
        return;
    // Done before m_mode changes: tabsChanged is told while mode() is still None, and observers of
    // modeChanged find the new table's defaults in place.
    if (m_mode == StationMode::None) {
        // A table starts from the default settings until its server announces others.
        setTabs(TableTabs());
        m_whispersReachGm = false;
        m_rollSeals.clear();
    }
    m_mode = mode;
    notify([&](StationObserver& o) { o.modeChanged(mode); });
}

void StationState::leaveMode() {
    // The mode ends first, so observers of modeChanged still find the old list and index. Clearing
    // the list then drops the index through userListChanged().
    setMode(StationMode::None);
    m_gameSystem = nullptr;
    m_userList.clear();
    m_namesAway.clear();
    setGmSelector(false, false);
    setGmIndex(-1);
    setGmRights(false);
}

void StationState::setGmIndex(int index) {
    // Brought to -1 before the comparison: with 3 rows, 3 and 7 both become -1, and the second
    // call tells nobody.
    if (index < 0 || index >= m_userList.size())
        index = -1;
    if (index == m_gmIndex)
        return;
    m_gmIndex = index;
    notify([&](StationObserver& o) { o.gmIndexChanged(index); });
}

void StationState::setGmRights(bool rights) {
    if (rights == m_gmRights)
        return;
    m_gmRights = rights;
    notify([&](StationObserver& o) { o.gmRightsChanged(rights); });
}

void StationState::setGmScreenRequested(bool requested) {
    if (requested == m_gmScreenRequested)
        return;
    m_gmScreenRequested = requested;
    notify([&](StationObserver& o) { o.gmScreenRequestChanged(requested); });
}

std::vector<std::string> StationState::chatLog() const {
    std::vector<std::string> texts;
    texts.reserve(m_chatLog.size());
    for (const LogLine& line : m_chatLog)
        texts.push_back(line.text);
    return texts;
}

void StationState::appendChatLine(SharedText line, LineOrigin origin) {
    if (origin == LineOrigin::Live) {
        if (const std::optional<const GameSystem*> announced = announcedGameSystem(line))
            m_gameSystem = *announced;
    }
    const LogLineKind kind = kindOfChatLine(line);
    appendLine(std::move(line), kind, origin);
}

void StationState::appendNotice(std::string text) {
    appendLine(std::move(text), LogLineKind::Notice);
}

void StationState::appendLine(SharedText text, LogLineKind kind, LineOrigin origin) {
    // True while a call further up the stack is telling lines. It must be read before the push
    // below, after which it would be true for every line.
    const bool telling = m_toldLines < m_chatLog.size();
    m_chatBytes += text.size();
    std::optional<std::uint8_t> colour;
    if (kind != LogLineKind::Notice) {
        if (const auto speaker = splitSpeaker(text).speaker)
            colour = static_cast<std::uint8_t>(m_speakerColours.indexOf(*speaker));
    }
    LogLine line{m_clock->now(), std::move(text), kind, colour};
    if (kind != LogLineKind::Notice) {
        std::vector<std::string> withAway;
        if (!m_namesAway.empty()) {
            // The names away go behind the rows, so that row numbers still fit: with 3 rows and 2
            // names away, a game master at 2 stays at 2.
            withAway = m_userList.rows();
            withAway.insert(withAway.end(), m_namesAway.begin(), m_namesAway.end());
        }
        LinePlacement placed = placeChatLine(
            line.text, m_tabs, withAway.empty() ? m_userList.rows() : withAway, m_gmIndex);
        line.tab = placed.tab;
        line.whisperTo = std::move(placed.whisperTo);
        line.seal = m_rollSeals.sealOf(line.text);
    }
    line.origin = origin;
    m_chatLog.push_back(std::move(line));
    if (telling)
        return; // the loop below, further up the stack, tells it
    try {
        while (m_toldLines < m_chatLog.size()) {
            // Appending to a deque leaves references to its elements valid, so this one survives
            // what observers append. The count rises after the telling: raised earlier, a nested
            // append would start its own loop before the remaining observers had heard this line.
            const LogLine& line = m_chatLog[m_toldLines];
            notify([&](StationObserver& o) { o.chatLineAppended(line); });
            ++m_toldLines;
        }
    } catch (...) {
        m_toldLines = m_chatLog.size(); // a failed observer must not hold back later lines
        dropOldestLines();
        throw;
    }
    dropOldestLines();
}

// Only once every line has been told, so that the one being told stays where it is.
void StationState::dropOldestLines() {
    bool dropped = false;
    // m_toldLines equals the size here and goes down with it. Of 20,001 short lines one goes; a
    // single line above the byte limit stays.
    while (m_chatLog.size() > MaxChatLines ||
           (m_chatBytes > MaxChatBytes && m_chatLog.size() > 1)) {
        m_chatBytes -= m_chatLog.front().text.size();
        m_chatLog.pop_front();
        --m_toldLines;
        dropped = true;
    }
    if (dropped) {
        // The next line to go was written long ago and is out of the processor's caches: fetch
        // it now, so that its freeing after the next line does not wait for memory.
        if (m_chatLog.size() > 1) {
            __builtin_prefetch(&m_chatLog[1]);
            __builtin_prefetch(m_chatLog.front().text.data());
        }
        const std::size_t kept = m_chatLog.size();
        notify([&](StationObserver& o) { o.chatLogTrimmed(kept); });
    }
}

void StationState::setOwnUserName(std::string name) {
    if (name == m_ownUserName)
        return;
    m_ownUserName = std::move(name);
    notify([&](StationObserver& o) { o.ownUserNameChanged(m_ownUserName); });
}

void StationState::setTabs(TableTabs tabs) {
    if (tabs == m_tabs)
        return;
    m_tabs = std::move(tabs);
    notify([&](StationObserver& o) { o.tabsChanged(m_tabs); });
}

void StationState::setGmSelector(bool windowColour, bool enabled) {
    if (windowColour == m_gmSelectorWindowColour && enabled == m_gmSelectorEnabled)
        return;
    m_gmSelectorWindowColour = windowColour;
    m_gmSelectorEnabled = enabled;
    notify([&](StationObserver& o) { o.gmSelectorChanged(windowColour, enabled); });
}

void StationState::addParticipant(std::string name) {
    const std::string joined = name;
    m_userList.append(std::move(name));
    notify([&](StationObserver& o) { o.participantJoined(joined); });
}

void StationState::removeParticipant(int row) {
    // A copy, since remove() destroys the row at() refers to. A bad row throws here, before
    // anything has changed.
    const std::string left = m_userList.at(row);
    m_userList.remove(row);
    notify([&](StationObserver& o) { o.participantLeft(left, row); });
}

// The selector reloads its rows and selects the same number again; a number past the new last
// row leaves no selection. The views hear of the list first, then of the index.
void StationState::userListChanged() {
    m_speakerColours.follow(m_userList.rows());
    // An index of 2 is lost when 2 rows remain and kept when 3 do. It is cleared before the list
    // is told, so an observer reading gmIndex() there meets no missing row.
    const bool indexLost = m_gmIndex >= m_userList.size();
    if (indexLost)
        m_gmIndex = -1;
    notify([&](StationObserver& o) { o.userListChanged(m_userList); });
    if (indexLost)
        notify([&](StationObserver& o) { o.gmIndexChanged(-1); });
}

} // namespace tablelink
