#pragma once
// This station's notices, derived from the state changes it already sees: who joined, left, was
// renamed or became the game master, and how a mode began and ended. Nothing here is sent.
//
// How the changes are read:
// - The first participant list of a mode is its starting point and tells nothing: the server's
//   own row, or the whole list a client receives after connecting. Lists outside a mode (the
//   clean-up after a mode ends) tell nothing either.
// - The serving station's handlers tell each join and departure as they add or remove the row
//   (participantJoined, participantLeft). A client compares the lists it receives: between two
//   lists, one row more is a join and one row less a departure; where names repeat, a departure
//   is taken as one that keeps the game master. Any other change (a list replaced wholesale) is
//   told as the departures of the names no longer listed, then the joins of the new ones.
// - At either station, the same row count with one row changed is a rename.
// - The first game master of a mode is part of its starting point. After that, a notice follows
//   when the index names another participant than before. The handlers move the index before
//   they remove a departed row, so an index change is decided only once its handler has ended:
//   at the next join, departure or list change, or at settle(), which `settleSoon` asks for (the
//   event loop's next turn). A departure of the game master therefore reads "Bob が退出しました"
//   before "Alice がゲームマスターになりました", and a row above the game master leaving tells
//   nothing of the game master.

#include "core/notice_sink.h"
#include "core/state/station_state.h"

#include <functional>
#include <string>
#include <vector>

namespace tablelink {

class TableNotices : public StationObserver {
public:
    // Observes `state` from now until destruction. `settleSoon` must arrange one call of settle()
    // after the station event that is running has returned.
    TableNotices(StationState& state, NoticeSink& sink, std::function<void()> settleSoon);
    ~TableNotices() override;
    TableNotices(const TableNotices&) = delete;
    TableNotices& operator=(const TableNotices&) = delete;

    // Decides a game master change that waits for its handler's end; nothing when none waits.
    void settle();
    void chatLineAppended(const LogLine& line) override;

    // What the state does not show.
    void serverStarted(int port);
    // Before this station's own Disconnect: the end of the mode that follows is not a lost
    // connection.
    void disconnectRequested();
    void connectFailed();

    void modeChanged(StationMode mode) override;
    void userListChanged(const UserList& list) override;
    void participantJoined(const std::string& name) override;
    void participantLeft(const std::string& name, int row) override;
    void gmIndexChanged(int index) override;

private:
    void startMode(StationMode mode);
    void tellListChange(const std::vector<std::string>& rows);
    void tellDeparture(int row);
    void followDeparture(int row);
    void tellWholesale(const std::vector<std::string>& rows);
    void decideGameMaster();

    StationState& m_state;
    NoticeSink& m_sink;
    std::function<void()> m_settleSoon;
    StationMode m_mode = StationMode::None;
    bool m_ownDisconnect = false;
    // The server said it ended the table before the connection closed.
    bool m_tableEnded = false;
    bool m_rowsKnown = false;
    std::vector<std::string> m_rows; // the list as last told
    bool m_gmKnown = false;
    int m_gmRow = -1; // the told game master's row, followed through the list changes
    bool m_gmPending = false;
};

} // namespace tablelink
