#pragma once
// One connection's output, between the server's handlers and the socket layer. Some messages
// must be followed by a pause before the next bytes reach that connection; the pause holds this
// connection's output only, while the server goes on. A participant list or game master index
// that is superseded while it waits is sent once, in its latest form. A reader that has stopped
// is the socket layer's to cut off (qtnet/qt_connection.cpp), where the unsent bytes are known;
// the channel hears what waits here, which the socket layer counts with them.

#include "core/base/timer.h"
#include "core/wire/output_channel.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace tablelink {

// The gap after a message that an unmodified station must read on its own: it takes what one
// read brings for one message, so the next bytes must not reach it in the same read.
inline constexpr std::chrono::milliseconds kSendPause{100};

// What a message supersedes of the table state a station keeps; it decides what a newer message
// may replace or overtake while the output waits.
enum class Supersedes : std::uint8_t {
    None,     // chat lines, the game master rights: independent of the list and the index
    UserList, // sets the whole participant list
    GmIndex,  // sets the game master index, which a station checks against the list it holds
    RowEdit,  // removes a row and shifts the index: only right against the state before it
};

// How one message goes out: what it supersedes, and whether the connection pauses after it.
struct Pacing {
    bool pauseAfter = false;
    Supersedes supersedes = Supersedes::None;

    static constexpr Pacing superseding(Supersedes what) { return {false, what}; }
    static constexpr Pacing pausingAfter(Supersedes what = Supersedes::None) {
        return {true, what};
    }
};

class PacedOutput {
public:
    PacedOutput(OutputChannel& channel, Timer& timer, std::chrono::milliseconds pause);
    ~PacedOutput();
    PacedOutput(const PacedOutput&) = delete;
    PacedOutput& operator=(const PacedOutput&) = delete;

    // One encoded message: written at once while no pause runs, otherwise when the pause ends,
    // together with what waits up to the next message that is followed by a pause. The channel
    // may end the connection, and this output with it, from inside its write.
    void send(std::string_view bytes, Pacing pacing = {});
    // A row edit (`edit`), unless this output still holds a list after every row edit it holds:
    // then the current list and index instead, which replace the waiting ones. A station then
    // never sees a row that came and went within a pause, and the waiting output merges
    // instead of piling up behind one row edit after another.
    void sendRowEdit(std::string_view edit, std::string_view list, std::string_view index);

    bool isPausing() const { return m_pauseTimer != 0; }
    // What waits for the pause to end.
    std::size_t heldBytes() const { return m_heldBytes; }

private:
    struct Waiting {
        std::string bytes;
        Pacing pacing;
    };

    void startPause();
    void pauseEnded();
    void queue(Waiting message);
    void tellHeldBytes();
    bool holdsListAfterEveryRowEdit() const;

    // What a send without a pause reads, first.
    OutputChannel& m_channel;
    Timer::Id m_pauseTimer = 0;
    Timer& m_timer;
    std::chrono::milliseconds m_pause;

    std::deque<Waiting> m_waiting;
    std::size_t m_heldBytes = 0;
    std::size_t m_toldHeldBytes = 0;
};

} // namespace tablelink
