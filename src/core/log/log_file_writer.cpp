/*
 * Lines are formatted into one pending buffer and written from there to a descriptor, at once or
 * when flush() is called. Both ways of opening end in start(), which measures the file and forces
 * the header out. m_fd is the state everything hangs on: a failed write closes it and sets it to
 * -1, after which appends do nothing. m_fileBytes counts waiting lines too, so the size limit
 * holds before they reach the disk.
 */
#include "core/log/log_file_writer.h"

#include "core/base/line_text.h"
#include "core/base/notice_texts.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tablelink {

namespace {

// Chat logs are private to their user.
constexpr mode_t FileMode = 0600;
// "[2026-12-22 21:04:07] " and the line feed.
constexpr std::uint64_t LinePrefixBytes = 24;
// Past this many files of the same minute and mode something else is wrong.
constexpr int MaxNameTries = 1000;
// A pass that brings more than this writes it without waiting for its end.
constexpr std::size_t MaxPendingBytes = 256 * 1024;

std::string reasonOf(int error) {
    return std::generic_category().message(error);
}

// O_EXCL makes the test for a free name and the creation one step, so two processes cannot take
// the same file. On failure errno is left for the caller to read.
int openNew(const std::string& path) {
    int fd;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, FileMode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

LogFileWriter::LogFileWriter(const Clock& clock, ErrorReport report)
    : m_clock(clock), m_report(std::move(report)) {}

LogFileWriter::~LogFileWriter() {
    // The footer is stamped here, so the clock must outlive the writer, and the error report may
    // still be called.
    close();
}

bool LogFileWriter::open(const std::string& folder, const LogSession& session) {
    close();
    return openIn(folder, session);
}

bool LogFileWriter::openIn(const std::string& folder, const LogSession& session) {
    const LocalTime started = m_clock.now();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // An empty folder counts as a failure even when creating it reports none, and ENOENT then
    // supplies the reason.
    if (error || folder.empty()) {
        m_path = folder;
        if (m_report)
            m_report(logFolderFailedNotice(folder, error ? error.message() : reasonOf(ENOENT)));
        return false;
    }
    const std::string base =
        (std::filesystem::path(folder) / logFileBaseName(session, started)).string();
    int fd = -1;
    for (int attempt = 1; attempt <= MaxNameTries; ++attempt) {
        m_path = base + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".txt";
        fd = openNew(m_path);
        // Only a taken name is worth another try. When every try is used up, EEXIST is still in
        // errno and is what gets reported.
        if (fd >= 0 || errno != EEXIST)
            break;
    }
    if (fd < 0) {
        fail(errno);
        return false;
    }
    return start(fd, session);
}

bool LogFileWriter::openFile(const std::string& path, const LogSession& session) {
    close();
    m_path = path;
    int fd;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, FileMode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        fail(errno);
        return false;
    }
    return start(fd, session);
}

bool LogFileWriter::start(int fd, const LogSession& session) {
    m_fd = fd;
    m_session = session;
    m_folder = std::filesystem::path(m_path).parent_path().string();
    struct stat status {};
    // An existing file's bytes count towards the limit; if its size cannot be read, counting
    // starts at zero.
    m_fileBytes = ::fstat(fd, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    // Room kept for the notice that the file is full and for the footer: both prefixes, plus 64
    // bytes that cover the footer's 22 bytes of text.
    m_closingBytes = logFileFullText(m_path).size() + 2 * LinePrefixBytes + 64;
    return writeLine(m_clock.now(),
                     "---- tablelink ログ開始: " + logSessionTitle(session) + " ----") &&
           writePending();
}

void LogFileWriter::append(const LocalTime& time, std::string_view text) {
    if (!isOpen())
        return;
    // The line and the two closing lines of a full file always fit within the bound.
    if (m_fileBytes + text.size() + LinePrefixBytes + m_closingBytes > m_maxFileBytes)
        continueInNewFile();
    // Asked again because moving to a new file can fail and leave none open.
    if (isOpen())
        writeLine(time, text);
}

void LogFileWriter::continueInNewFile() {
    // Copied because openIn() overwrites m_path, and the notice at the end names both files.
    const std::string full = m_path;
    if (!writeLine(m_clock.now(), logFileFullText(full)))
        return;
    close();
    if (!openIn(m_folder, m_session))
        return;
    if (m_onNewFile)
        m_onNewFile(logContinuedText(full, m_path));
}

void LogFileWriter::close() {
    if (!isOpen())
        return;
    // A failed write has already closed the descriptor and reported, so nothing is left to do.
    if (!writeLine(m_clock.now(), "---- ログ終了 ----") || !writePending())
        return;
    const int fd = std::exchange(m_fd, -1);
    // Linux releases the descriptor even when close() reports EINTR: never close twice.
    if (::close(fd) != 0 && errno != EINTR && m_report)
        m_report(logWriteFailedNotice(m_path, reasonOf(errno)));
}

bool LogFileWriter::writeLine(const LocalTime& time, std::string_view text) {
    const std::size_t before = m_pending.size();
    m_pending += '[';
    appendDateTime(m_pending, time);
    m_pending += "] ";
    appendLineText(m_pending, text);
    m_pending += '\n';
    m_fileBytes += m_pending.size() - before;
    if (!m_flushSoon || m_pending.size() >= MaxPendingBytes)
        return writePending();
    if (!m_flushAsked) {
        // Set before the call, so that a request which flushes at once leaves the flag cleared.
        // Set afterwards, it would stay true and no later batch would be asked for.
        m_flushAsked = true;
        m_flushSoon();
    }
    return true;
}

void LogFileWriter::flush() {
    // Cleared even when no file is open, or the next file's lines would never ask for a flush.
    m_flushAsked = false;
    if (isOpen())
        writePending();
}

// One write for all that waits; a short write (a signal, a nearly full disk) continues.
bool LogFileWriter::writePending() {
    std::string_view rest = m_pending;
    while (!rest.empty()) {
        const ssize_t written = ::write(m_fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Dropped so that lines of a failed file do not turn up at the head of the next one.
            m_pending.clear();
            fail(written < 0 ? errno : ENOSPC);
            return false;
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    m_pending.clear();
    return true;
}

void LogFileWriter::fail(int error) {
    // Closed before the report, so the callback already finds the writer stopped.
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (m_report)
        m_report(logWriteFailedNotice(m_path, reasonOf(error)));
}

} // namespace tablelink
