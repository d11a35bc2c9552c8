#include "core/wire/paced_output.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace tablelink {

namespace {

// A station checks a game master index against the list it holds when the index arrives.
bool readsAgainst(TableState reader, TableState state) {
    return reader == TableState::GmIndex && state == TableState::UserList;
}

} // namespace

PacedOutput::PacedOutput(OutputChannel& channel, Timer& timer, std::chrono::milliseconds pause,
                         OutputLimits limits, CutOffHandler onCutOff)
    : m_channel(channel), m_timer(timer), m_pause(pause), m_limits(limits),
      m_onCutOff(std::move(onCutOff)) {}

PacedOutput::~PacedOutput() {
    m_timer.cancel(m_pauseTimer);
    m_timer.cancel(m_stallTimer);
}

void PacedOutput::send(std::string_view bytes, Pacing pacing) {
    if (m_cutOff)
        return;
    if (isPausing()) {
        queue({std::string(bytes), pacing});
    } else {
        // The pause starts before the write, so that whatever is sent from inside it waits.
        if (pacing.pauseAfter)
            startPause();
        m_messageEnds.push_back(m_writtenBytes += bytes.size());
        const std::weak_ptr<int> alive = m_alive;
        m_channel.write(bytes);
        if (alive.expired())
            return;
    }
    checkReader();
}

std::size_t PacedOutput::unsentBytes() const {
    const auto written = std::min<std::uint64_t>(m_channel.unsentBytes(), m_writtenBytes);
    return static_cast<std::size_t>(written) + m_heldBytes;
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
        m_messageEnds.push_back(m_writtenBytes += next.bytes.size());
        m_heldBytes -= next.bytes.size();
        pauseAfter = next.pacing.pauseAfter;
        m_waiting.pop_front();
    }
    if (pauseAfter)
        startPause();
    if (!batch.empty()) {
        const std::weak_ptr<int> alive = m_alive;
        m_channel.write(batch);
        if (alive.expired())
            return;
    }
    checkReader();
}

// A newer list or index replaces the waiting one and takes the place where it was decided, at
// the end: it never reaches a station ahead of something decided before it. What waited behind
// the replaced message and is read against it (an index against the list) moves behind the
// newer one, so that it is checked against the list it was decided with or a newer one. Nothing
// is replaced across a row edit, which is right only against the state before it.
void PacedOutput::queue(Waiting message) {
    m_heldBytes += message.bytes.size();
    const TableState state = message.pacing.state;
    auto replaced = m_waiting.end();
    if (state == TableState::UserList || state == TableState::GmIndex) {
        for (auto it = m_waiting.rbegin(); it != m_waiting.rend(); ++it) {
            if (it->pacing.state == TableState::RowEdit)
                break;
            if (it->pacing.state == state) {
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
        return !readsAgainst(w.pacing.state, state);
    });
    std::vector<Waiting> moved(std::make_move_iterator(readers),
                               std::make_move_iterator(m_waiting.end()));
    m_waiting.erase(readers, m_waiting.end());
    m_waiting.push_back(std::move(message));
    std::move(moved.begin(), moved.end(), std::back_inserter(m_waiting));
}

// Called after every change of the output and once a second while a stall is possible.
void PacedOutput::checkReader() {
    if (m_cutOff)
        return;
    const std::uint64_t sent = sentBytes();
    const std::size_t unsent = static_cast<std::size_t>(m_writtenBytes - sent) + m_heldBytes;
    if (m_limits.maxBytes > 0 && unsent - headOfOutput(sent) > m_limits.maxBytes) {
        cutOff();
        return;
    }
    if (m_limits.stalledBytes > 0 && m_limits.stallTimeout.count() > 0 &&
        unsent > m_limits.stalledBytes)
        watchStall(sent);
    else
        stopWatchingStall();
}

void PacedOutput::watchStall(std::uint64_t sent) {
    const auto now = m_timer.now();
    if (!m_watchingStall || sent != m_sentAtStallCheck) {
        m_watchingStall = true;
        m_stallSince = now;
        m_sentAtStallCheck = sent;
    } else if (now - m_stallSince >= m_limits.stallTimeout) {
        cutOff();
        return;
    }
    if (m_stallTimer == 0) {
        m_stallTimer = m_timer.callAfter(StallCheckInterval, [this] {
            m_stallTimer = 0;
            checkReader();
        });
    }
}

void PacedOutput::stopWatchingStall() {
    m_watchingStall = false;
    m_timer.cancel(std::exchange(m_stallTimer, 0));
}

void PacedOutput::cutOff() {
    m_cutOff = true;
    m_waiting.clear();
    m_heldBytes = 0;
    m_timer.cancel(std::exchange(m_pauseTimer, 0));
    m_timer.cancel(std::exchange(m_stallTimer, 0));
    if (m_onCutOff)
        m_onCutOff();
}

// The channel's count covers only what it was given here; the messages it has sent in full are
// forgotten.
std::uint64_t PacedOutput::sentBytes() {
    const auto unsent = std::min<std::uint64_t>(m_channel.unsentBytes(), m_writtenBytes);
    const std::uint64_t sent = m_writtenBytes - unsent;
    while (!m_messageEnds.empty() && m_messageEnds.front() <= sent)
        m_messageEnds.pop_front();
    return sent;
}

// The remaining bytes of the first message in line, partly sent or still waiting here.
std::size_t PacedOutput::headOfOutput(std::uint64_t sent) const {
    if (!m_messageEnds.empty())
        return static_cast<std::size_t>(m_messageEnds.front() - sent);
    return m_waiting.empty() ? 0 : m_waiting.front().bytes.size();
}

} // namespace tablelink
