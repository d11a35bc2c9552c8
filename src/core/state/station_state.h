#pragma once
// What one station holds. Handlers change it only through these operations, and every change is
// told to the observers (the views), which never write the state and a view separately.

#include "core/base/clock.h"
#include "core/dice/game_system.h"
#include "core/log/log_line.h"
#include "core/log/speaker_colours.h"
#include "core/state/roll_seals.h"
#include "core/state/table_tabs.h"
#include "core/state/user_list.h"

#include <deque>
#include <string>
#include <vector>

namespace tablelink {

enum class StationMode { None, Server, Client };

class StationObserver {
public:
    virtual ~StationObserver() = default;
    virtual void modeChanged(StationMode) {}
    virtual void userListChanged(const UserList&) {}
    // At the serving station only, after the list's change: its handlers know who came and went
    // (addParticipant, removeParticipant). A client has only the lists it receives to compare.
    virtual void participantJoined(const std::string& /*name*/) {}
    virtual void participantLeft(const std::string& /*name*/, int /*row*/) {}
    virtual void gmIndexChanged(int) {}
    virtual void gmRightsChanged(bool) {}
    virtual void gmScreenRequestChanged(bool) {}
    virtual void chatLineAppended(const LogLine&) {}
    // The oldest lines have been dropped: the log keeps the newest `keptLines`. A view that holds
    // the lines drops its oldest down to that count, so that it never holds more than the state.
    virtual void chatLogTrimmed(std::size_t /*keptLines*/) {}
    virtual void ownUserNameChanged(const std::string&) {}
    virtual void gmSelectorChanged(bool /*windowColour*/, bool /*enabled*/) {}
    virtual void tabsChanged(const TableTabs&) {}
};

class StationState {
public:
    // The log kept in memory, at every station: at most so many lines and so many bytes of text,
    // the oldest lines going first (the newest always stays), so that a flood of long lines
    // costs no more memory than a flood of short ones. The log file keeps them all.
    static constexpr std::size_t MaxChatLines = 20'000;
    static constexpr std::size_t MaxChatBytes = 4 * 1024 * 1024;

    // Lines are stamped by the system clock until setClock() names another.
    StationState();
    StationState(const StationState&) = delete;
    StationState& operator=(const StationState&) = delete;

    void addObserver(StationObserver* observer);
    void removeObserver(StationObserver* observer);

    StationMode mode() const { return m_mode; }
    void setMode(StationMode mode);
    // Back to mode none: the participant list emptied, no game master and no rights. The chat log,
    // the own user name and the game master screen request outlive every mode.
    void leaveMode();

    UserList& userList() { return m_userList; }
    const UserList& userList() const { return m_userList; }
    // The serving station's handlers: a participant's row appended or removed, and the join or the
    // departure told after the list's change.
    void addParticipant(std::string name);
    void removeParticipant(int row); // throws IndexError

    // -1 for none. A number that names no row of UserList leaves -1, as the selector does; after
    // every change of UserList the index keeps its number only while that row exists.
    int gmIndex() const { return m_gmIndex; }
    void setGmIndex(int index);

    bool gmRights() const { return m_gmRights; }
    void setGmRights(bool rights);

    bool gmScreenRequested() const { return m_gmScreenRequested; }
    void setGmScreenRequested(bool requested);

    // The clock outlives the state.
    void setClock(const Clock& clock) { m_clock = &clock; }

    // Each line with the time it was appended and its kind. A line appended while the observers
    // hear of another is told to them after that one, so that every observer sees the log's order.
    const std::deque<LogLine>& chatLines() const { return m_chatLog; }
    // The colours of the participants present, following the user list.
    const SpeakerColours& speakerColours() const { return m_speakerColours; }
    // The bytes of text the lines hold together.
    std::size_t chatBytes() const { return m_chatBytes; }
    // The lines' texts alone, a copy.
    std::vector<std::string> chatLog() const;
    // A line of the table, as received or relayed; one from before this station came or from while
    // it was away changes nothing of the table's settings (the game system it names, for one).
    void appendChatLine(SharedText line, LineOrigin origin = LineOrigin::Live);
    // The game system of the table, as the serving station last announced it in a DiceBot line;
    // none until then and after leaving.
    const GameSystem* gameSystem() const { return m_gameSystem; }
    // This station's own notice: shown and written to its log, never sent.
    void appendNotice(std::string text);

    const std::string& ownUserName() const { return m_ownUserName; }
    void setOwnUserName(std::string name);

    // The table's tabs as the serving station announced them, and whether the game master also
    // receives every whisper: the defaults from the start of each mode.
    const TableTabs& tabs() const { return m_tabs; }
    void setTabs(TableTabs tabs);
    bool whispersReachGm() const { return m_whispersReachGm; }
    void setWhispersReachGm(bool reach) { m_whispersReachGm = reach; }
    // At the serving station, the names kept for participants away who may come back: a line to
    // one of them is a whisper all the same.
    void setNamesAway(std::vector<std::string> names) { m_namesAway = std::move(names); }

    // The commitments and proofs of the table's secret rolls, which seal their lines as they are
    // appended.
    RollSeals& rollSeals() { return m_rollSeals; }

    bool gmSelectorWindowColour() const { return m_gmSelectorWindowColour; }
    bool gmSelectorEnabled() const { return m_gmSelectorEnabled; }
    void setGmSelector(bool windowColour, bool enabled);

private:
    template <typename F> void notify(F&& f) {
        for (StationObserver* o : std::vector<StationObserver*>(m_observers))
            f(*o);
    }
    void userListChanged();
    void appendLine(SharedText text, LogLineKind kind, LineOrigin origin = LineOrigin::Live);
    void dropOldestLines();

    StationMode m_mode = StationMode::None;
    const GameSystem* m_gameSystem = nullptr;
    UserList m_userList;
    SpeakerColours m_speakerColours;
    int m_gmIndex = -1;
    bool m_gmRights = false;
    bool m_gmScreenRequested = false;
    const Clock* m_clock;
    // A deque: the line being told stays where it is while a notice is appended behind it.
    std::deque<LogLine> m_chatLog;
    std::size_t m_toldLines = 0;
    std::size_t m_chatBytes = 0;
    std::string m_ownUserName = "User 1";
    TableTabs m_tabs;
    bool m_whispersReachGm = false;
    RollSeals m_rollSeals;
    std::vector<std::string> m_namesAway;
    bool m_gmSelectorWindowColour = false;
    bool m_gmSelectorEnabled = false;
    std::vector<StationObserver*> m_observers;
};

} // namespace tablelink
