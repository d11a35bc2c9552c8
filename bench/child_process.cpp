/*
 * Forks and execs a child with both ends of its standard streams piped, then splits the work
 * between two threads. The drainer thread cuts stdout into lines and publishes the port, byte
 * count and kept lines under m_mutex, signalling m_changed; the query methods read them under the
 * same lock. m_stdin, m_exited and m_status are used without that lock, so the calls that touch
 * them belong on one thread. Once waitExit has reaped the child, m_exited keeps the pid from being
 * waited on or signalled again.
 */
#include "child_process.h"

#include "posix_util.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tablelink::bench {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throwErrno("pipe");
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    m_pid = fork();
    if (m_pid < 0)
        throwErrno("fork");
    if (m_pid == 0) {
        // dup2 clears close-on-exec on the copies, so the new program keeps just these two pipe
        // ends and the O_CLOEXEC originals vanish at execv.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        execv(args[0], args.data());
        std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(errno));
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which exit
        // would run and flush a second time.
        _exit(127);
    }
    close(in[0]);
    // The parent must drop its write end, or the drainer would never see end of file and joining
    // it would hang.
    close(out[1]);
    m_stdin = in[1];
    m_drainer = std::thread([this, fd = out[0]] { drain(fd); });
}

ChildProcess::~ChildProcess() {
    if (!m_exited)
        stop("", 2000);
    // Covers a child already reaped through running(), where stop was not called and the thread is
    // still joinable.
    if (m_drainer.joinable())
        m_drainer.join();
}

void ChildProcess::drain(int fd) {
    std::string line;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        std::lock_guard lock(m_mutex);
        m_bytes += static_cast<std::size_t>(n);
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != '\n') {
                // A longer line is cut at 4096 characters, though m_bytes still counts all of it.
                if (line.size() < 4096)
                    line.push_back(buf[i]);
                continue;
            }
            // Chat lines are the bulk and are not needed; keep the rest, bounded.
            if (line.find("\"event\":\"chat\"") == std::string::npos && m_kept.size() < 1000)
                m_kept.push_back(line);
            const auto at = line.find("\"mode\":\"server\",\"port\":");
            // 23 is the length of the searched text, so atoi starts at the first digit:
            // "port":4100} gives 4100. Later matches leave the first port in place.
            if (m_port == 0 && at != std::string::npos)
                m_port = static_cast<std::uint16_t>(std::atoi(line.c_str() + at + 23));
            line.clear();
            m_changed.notify_all();
        }
    }
    close(fd);
    std::lock_guard lock(m_mutex);
    m_eof = true;
    m_changed.notify_all();
}

std::uint16_t ChildProcess::waitServerPort(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    // End of file also ends the wait, so a child that dies early yields 0 without using up the
    // timeout.
    m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                       [this] { return m_port != 0 || m_eof; });
    return m_port;
}

std::vector<std::string> ChildProcess::linesWith(const std::string& needle) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> found;
    for (const std::string& l : m_kept)
        if (l.find(needle) != std::string::npos)
            found.push_back(l);
    return found;
}

std::size_t ChildProcess::stdoutBytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

bool ChildProcess::running() {
    return !m_exited && !waitExit(0);
}

bool ChildProcess::writeLine(const std::string& line) {
    if (m_stdin < 0)
        return false;
    const std::string text = line + "\n";
    return write(m_stdin, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool ChildProcess::waitExit(int ms) {
    if (m_exited)
        return true;
    const auto deadline = monotonicNs() + std::int64_t(ms) * 1'000'000;
    for (;;) {
        int status = 0;
        // WNOHANG makes each call a poll, so ms = 0 checks exactly once. Exit code 3 is stored as
        // 3, death by SIGKILL as -9.
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_exited = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            return true;
        }
        if (r < 0 || monotonicNs() >= deadline)
            return false;
        usleep(5000);
    }
}

int ChildProcess::stop(const std::string& quitLine, int graceMs) {
    // Process-wide: writing to a child that has already gone then fails with an error instead of
    // killing the benchmark.
    std::signal(SIGPIPE, SIG_IGN);
    if (!quitLine.empty())
        writeLine(quitLine);
    if (m_stdin >= 0) {
        close(m_stdin);
        m_stdin = -1;
    }
    if (!waitExit(graceMs)) {
        kill(m_pid, SIGTERM);
        if (!waitExit(2000)) {
            kill(m_pid, SIGKILL);
            waitExit(5000);
        }
    }
    if (m_drainer.joinable())
        m_drainer.join();
    return m_status;
}

} // namespace tablelink::bench
