#pragma once
// One connection's output, between the server's handlers and the socket layer. Some messages
// must be followed by a pause before the next bytes reach that connection; the pause holds this
// connection's output only, while the server goes on. A participant list or game master index
// that is superseded while it waits is sent once, in its latest form. It also watches for a
// reader that has stopped, and says so instead of buffering without end. All of a connection's
// output goes through its PacedOutput, which reads the channel's unsent count as its own.

#include "core/base/timer.h"
#include "core/wire/output_channel.h"
#include "core/wire/output_limits.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tablelink {

// How a message stands to the table state a station keeps; it decides what a newer message may
// replace or overtake while the output waits.
enum class TableState : std::uint8_t {
    None,     // chat lines, the game master rights: independent of the list and the index
    UserList, // sets the whole participant list
    GmIndex,  // sets the game master index, which a station checks against the list it holds
    RowEdit,  // removes a row and shifts the index: only right against the state before it
};

struct Pacing {
    bool pauseAfter = false;
    TableState state = TableState::None;
};

class PacedOutput {
public:
    using CutOffHandler = std::function<void()>;
    // How often a stall is looked at: a stopped reader is cut off between `stallTimeout` and
    // `stallTimeout` plus this after its last progress.
    static constexpr std::chrono::milliseconds StallCheckInterval{1000};

    // `onCutOff` is told once when the reader has stopped; the caller ends the connection (it
    // may destroy this output from inside the call). From then on nothing more is written.
    PacedOutput(OutputChannel& channel, Timer& timer, std::chrono::milliseconds pause,
                OutputLimits limits, CutOffHandler onCutOff);
    ~PacedOutput();
    PacedOutput(const PacedOutput&) = delete;
    PacedOutput& operator=(const PacedOutput&) = delete;

    // One encoded message: written at once while no pause runs, otherwise when the pause ends,
    // together with what waits up to the next message that is followed by a pause.
    void send(std::string_view bytes, Pacing pacing = {});

    bool isPausing() const { return m_pauseTimer != 0; }
    bool isCutOff() const { return m_cutOff; }
    std::size_t heldBytes() const { return m_heldBytes; }
    // What this output holds plus what the channel has not sent yet.
    std::size_t unsentBytes() const;

private:
    struct Waiting {
        std::string bytes;
        Pacing pacing;
    };

    void startPause();
    void pauseEnded();
    void queue(Waiting message);
    void checkReader();
    void watchStall(std::uint64_t sent);
    void stopWatchingStall();
    void cutOff();
    std::uint64_t sentBytes();
    std::size_t headOfOutput(std::uint64_t sent) const;

    OutputChannel& m_channel;
    Timer& m_timer;
    std::chrono::milliseconds m_pause;
    OutputLimits m_limits;
    CutOffHandler m_onCutOff;

    std::deque<Waiting> m_waiting;
    std::size_t m_heldBytes = 0;
    Timer::Id m_pauseTimer = 0;

    // Positions in the stream of everything written to the channel: where each message that
    // may still be unsent ends, and the total.
    std::deque<std::uint64_t> m_messageEnds;
    std::uint64_t m_writtenBytes = 0;

    bool m_watchingStall = false;
    std::chrono::milliseconds m_stallSince{0};
    std::uint64_t m_sentAtStallCheck = 0;
    Timer::Id m_stallTimer = 0;
    bool m_cutOff = false;

    // The channel and the cut-off handler may end the connection, and this output with it, from
    // inside a call: work after such a call first checks that this still exists.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace tablelink
