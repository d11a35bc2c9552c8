/*
 * Reads a descriptor when the event loop reports it readable, gathers the bytes in m_pending and
 * emits them line by line. readSome() makes one read per activation and passes on to tellLines(),
 * or to endOfInput() at the end or on a lasting error. Pausing can be undone; stopping is final,
 * and the end of input stops it too.
 */
#include "cli/headless_input.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tablelink {

HeadlessInput::HeadlessInput(int fd, QObject* parent) : QObject(parent), m_fd(fd) {}

void HeadlessInput::start() {
    if (m_notifier || m_stopped)
        return;
    // poll() reports a regular file or /dev/null as always readable, so those work too; the
    // descriptor stays blocking because a terminal's is shared with the shell.
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    // A new notifier starts enabled, so a pause requested before start() has to be applied here.
    m_notifier->setEnabled(!m_paused);
    connect(m_notifier, &QSocketNotifier::activated, this, &HeadlessInput::readSome);
}

void HeadlessInput::setPaused(bool paused) {
    m_paused = paused;
    if (m_notifier && !m_stopped)
        m_notifier->setEnabled(!paused);
}

void HeadlessInput::stop() {
    m_stopped = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
}

void HeadlessInput::readSome() {
    if (m_paused || m_stopped)
        return;
    char buffer[65536];
    const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    if (count <= 0) {
        endOfInput();
        return;
    }
    m_pending.append(buffer, count);
    tellLines();
}

void HeadlessInput::tellLines() {
    qsizetype start = 0;
    // m_stopped is tested before each line because a lineRead handler may call stop(); a pause
    // does not end this loop.
    for (qsizetype end; !m_stopped && (end = m_pending.indexOf('\n', start)) >= 0;
         start = end + 1) {
        if (std::exchange(m_dropping, false))
            continue; // the end of a line already dropped
        if (static_cast<std::size_t>(end - start) > kMaxInputLineBytes) {
            emit lineDropped();
            continue;
        }
        QByteArray line = m_pending.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        emit lineRead(line);
    }
    m_pending.remove(0, start);
    // An unfinished line of exactly 196608 bytes is kept; one more byte discards it. m_dropping
    // then swallows the rest up to the line feed, and lineDropped is emitted once however many
    // reads the line spans.
    if (!m_stopped && static_cast<std::size_t>(m_pending.size()) > kMaxInputLineBytes) {
        m_pending.clear();
        if (!std::exchange(m_dropping, true))
            emit lineDropped();
    }
}

void HeadlessInput::endOfInput() {
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_stopped)
        return;
    if (!m_pending.isEmpty() && !m_dropping) {
        QByteArray line = std::exchange(m_pending, {});
        if (line.endsWith('\r'))
            line.chop(1);
        emit lineRead(line);
    }
    // A handler of the last line may have called stop(), which holds back ended() as well.
    if (!m_stopped)
        emit ended();
    m_stopped = true;
}

} // namespace tablelink
