#pragma once
// A relay under test, started by the benchmark: its stdin is a pipe kept open (the headless
// station ends at end of input), its stdout is drained by a thread so that the JSON line it
// prints per chat line can never fill the pipe and stall it.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace tablelink::bench {

class ChildProcess {
public:
    // Starts argv[0] with the given arguments; throws when it cannot be started.
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // The port of the first {"event":"mode","mode":"server","port":P} line, or 0 when none came
    // within the timeout or the process ended.
    std::uint16_t waitServerPort(int timeoutMs);
    // Lines of stdout that hold `needle`, as seen so far (bounded: only the first few are kept).
    std::vector<std::string> linesWith(const std::string& needle) const;
    std::size_t stdoutBytes() const;
    bool running();
    // Writes one line to stdin; false when the pipe is gone.
    bool writeLine(const std::string& line);
    // Ends stdin (after `quitLine`, when given), waits up to graceMs, then SIGTERM, then SIGKILL.
    // Returns the exit status, or -signal.
    int stop(const std::string& quitLine, int graceMs);

private:
    void drain(int fd);
    bool waitExit(int ms);

    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_status = 0;
    bool m_exited = false;
    std::thread m_drainer;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint16_t m_port = 0;
    bool m_eof = false;
    std::size_t m_bytes = 0;
    std::vector<std::string> m_kept;
};

} // namespace tablelink::bench
