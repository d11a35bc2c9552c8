#include "app/headless_input.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tablelink {

HeadlessInput::HeadlessInput(int fd, QObject* parent) : QObject(parent), m_fd(fd) {}

void HeadlessInput::start() {
    if (m_notifier || m_stopped)
        return;
    if (::fcntl(m_fd, F_GETFD) < 0) {
        // A closed standard input is an empty one.
        QMetaObject::invokeMethod(this, &HeadlessInput::endOfInput, Qt::QueuedConnection);
        return;
    }
    // poll() reports a regular file or /dev/null as always readable, so those work too; the
    // descriptor stays blocking because a terminal's is shared with the shell.
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HeadlessInput::readSome);
}

void HeadlessInput::stop() {
    m_stopped = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
}

void HeadlessInput::readSome() {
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
    for (qsizetype end; !m_stopped && (end = m_pending.indexOf('\n', start)) >= 0;
         start = end + 1) {
        QByteArray line = m_pending.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        emit lineRead(line);
    }
    m_pending.remove(0, start);
}

void HeadlessInput::endOfInput() {
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_stopped)
        return;
    if (!m_pending.isEmpty()) {
        QByteArray line = std::exchange(m_pending, {});
        if (line.endsWith('\r'))
            line.chop(1);
        emit lineRead(line);
    }
    if (!m_stopped)
        emit ended();
    m_stopped = true;
}

} // namespace tablelink
