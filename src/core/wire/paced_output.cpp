#include "core/wire/paced_output.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace tablelink {

namespace {

// A station checks a game master index against the list it holds when the index arrives.
bool readsAgainst(Supersedes reader, Supersedes state) {
    return reader == Supersedes::GmIndex && state == Supersedes::UserList;
}

} // namespace

PacedOutput::PacedOutput(OutputChannel& channel, Timer& timer, std::chrono::milliseconds pause)
    : m_channel(channel), m_timer(timer), m_pause(pause) {}

PacedOutput::~PacedOutput() {
    m_timer.cancel(m_pauseTimer);
}

void PacedOutput::send(std::string_view bytes, Pacing pacing) {
    if (isPausing()) {
        queue({std::string(bytes), pacing});
        tellHeldBytes();
        return;
    }
    // The pause starts before the write, so that whatever is sent from inside it waits.
    if (pacing.pauseAfter)
        startPause();
    m_channel.write(bytes);
}

void PacedOutput::sendRowEdit(std::string_view edit, std::string_view list,
                              std::string_view index) {
    if (!isPausing() || !holdsListAfterEveryRowEdit()) {
        send(edit, Pacing::superseding(Supersedes::RowEdit));
        return;
    }
    send(list, Pacing::superseding(Supersedes::UserList));
    send(index, Pacing::superseding(Supersedes::GmIndex));
}

bool PacedOutput::holdsListAfterEveryRowEdit() const {
    for (auto it = m_waiting.rbegin(); it != m_waiting.rend(); ++it) {
        if (it->pacing.supersedes == Supersedes::RowEdit)
            return false;
        if (it->pacing.supersedes == Supersedes::UserList)
            return true;
    }
    return false;
}

// Only changes are told.
void PacedOutput::tellHeldBytes() {
    if (m_heldBytes == m_toldHeldBytes)
        return;
    m_toldHeldBytes = m_heldBytes;
    m_channel.heldBytesChanged(m_heldBytes);
}

void PacedOutput::startPause() {
    m_pauseTimer = m_timer.callAfter(m_pause, [this] { pauseEnded(); });
}

// What waited goes out in one write, up to and including the next message that is followed by
// a pause.
void PacedOutput::pauseEnded() {
    m_pauseTimer = 0;
    std::string batch;
    bool pauseAfter = false;
    while (!m_waiting.empty() && !pauseAfter) {
        const Waiting& next = m_waiting.front();
        batch += next.bytes;
        m_heldBytes -= next.bytes.size();
        pauseAfter = next.pacing.pauseAfter;
        m_waiting.pop_front();
    }
    if (pauseAfter)
        startPause();
    tellHeldBytes();
    if (!batch.empty())
        m_channel.write(batch);
}

// A newer list or index replaces the waiting one and takes the place where it was decided, at
// the end: it never reaches a station ahead of something decided before it. What waited behind
// the replaced message and is read against it (an index against the list) moves behind the
// newer one, so that it is checked against the list it was decided with or a newer one. Nothing
// is replaced across a row edit, which is right only against the state before it.
void PacedOutput::queue(Waiting message) {
    m_heldBytes += message.bytes.size();
    const Supersedes state = message.pacing.supersedes;
    auto replaced = m_waiting.end();
    if (state == Supersedes::UserList || state == Supersedes::GmIndex) {
        for (auto it = m_waiting.rbegin(); it != m_waiting.rend(); ++it) {
            if (it->pacing.supersedes == Supersedes::RowEdit)
                break;
            if (it->pacing.supersedes == state) {
                replaced = std::prev(it.base());
                break;
            }
        }
    }
    if (replaced == m_waiting.end()) {
        m_waiting.push_back(std::move(message));
        return;
    }
    // The gap that followed the replaced message still keeps what comes after it apart.
    message.pacing.pauseAfter = message.pacing.pauseAfter || replaced->pacing.pauseAfter;
    m_heldBytes -= replaced->bytes.size();
    const auto after = m_waiting.erase(replaced);
    const auto readers = std::stable_partition(after, m_waiting.end(), [state](const Waiting& w) {
        return !readsAgainst(w.pacing.supersedes, state);
    });
    std::vector<Waiting> moved(std::make_move_iterator(readers),
                               std::make_move_iterator(m_waiting.end()));
    m_waiting.erase(readers, m_waiting.end());
    m_waiting.push_back(std::move(message));
    std::move(moved.begin(), moved.end(), std::back_inserter(m_waiting));
}

} // namespace tablelink
