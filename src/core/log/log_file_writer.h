#pragma once
// The chat log of one mode, written to disk as it grows: a header line when the file opens, one
// line "[2026-12-22 21:04:07] text" per appended line, a footer line when it closes, UTF-8.
//
// Without a flush request set, each line goes to the kernel in one write(2) on a descriptor
// opened with O_APPEND before append() returns. With one (setFlushSoon), the lines of one pass of
// the event loop wait in memory and go in one write(2) at flush(), which the request arranges
// for the end of the pass, and at close; a killed or crashed process loses at most that pass's
// lines (a power failure may lose more; syncing would cost far more than a line is worth). The
// header goes at once, so that a file that cannot be written is told at its opening. A failure
// to create the folder, open or write is reported once through the error report, in the user's
// words; the writer then stops until the next open() and never throws for it.
//
// A file stops at MaxFileBytes: its last line says so, and the lines go on in a new file beside
// it, told through the new-file notice, so that one table never fills a disk with one file.

#include "core/base/clock.h"
#include "core/log/log_line.h"
#include "core/log/log_session.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tablelink {

class LogFileWriter {
public:
    using ErrorReport = std::function<void(const std::string& text)>;
    static constexpr std::uint64_t MaxFileBytes = std::uint64_t{1} << 30;

    LogFileWriter(const Clock& clock, ErrorReport report);
    ~LogFileWriter();
    LogFileWriter(const LogFileWriter&) = delete;
    LogFileWriter& operator=(const LogFileWriter&) = delete;

    // Starts a new file for `session` under `folder`, creating the folders as needed. An existing
    // file is never written over: a taken name gets "-2", "-3", ... before ".txt". A file still
    // open is closed first. False when no file could be opened.
    bool open(const std::string& folder, const LogSession& session);
    // Appends to the file the caller names, creating it when missing.
    bool openFile(const std::string& path, const LogSession& session);

    // `time` is the line's own, so that the file and the window agree.
    void append(const LocalTime& time, std::string_view text);
    void append(const LogLine& line) { append(line.time, markedText(line)); }
    // Writes the footer and closes; nothing when no file is open.
    void close();
    // From now on lines wait for flush(); `flushSoon` is asked once for every batch of them and
    // must arrange one call of flush() soon (the end of the event loop's pass).
    void setFlushSoon(std::function<void()> flushSoon) { m_flushSoon = std::move(flushSoon); }
    // What waits goes to the kernel; nothing when nothing waits.
    void flush();

    bool isOpen() const { return m_fd >= 0; }
    // Told with the notice's text once a full file has been followed by a new one.
    void setOnNewFile(std::function<void(const std::string& text)> notice) {
        m_onNewFile = std::move(notice);
    }
    // For tests; MaxFileBytes unless set.
    void setMaxFileBytes(std::uint64_t bytes) { m_maxFileBytes = bytes; }
    // The file being written, or the last one tried.
    const std::string& path() const { return m_path; }

private:
    bool start(int fd, const LogSession& session);
    bool openIn(const std::string& folder, const LogSession& session);
    void continueInNewFile();
    bool writeLine(const LocalTime& time, std::string_view text);
    bool writePending();
    void fail(int error);

    const Clock& m_clock;
    ErrorReport m_report;
    int m_fd = -1;
    std::string m_path;
    // Where a full file's successor goes, and what it records.
    std::string m_folder;
    LogSession m_session;
    std::uint64_t m_fileBytes = 0;
    std::uint64_t m_closingBytes = 0;
    std::uint64_t m_maxFileBytes = MaxFileBytes;
    std::function<void(const std::string& text)> m_onNewFile;
    std::function<void()> m_flushSoon;
    bool m_flushAsked = false;
    // Lines formatted and counted in m_fileBytes, not yet written; kept for reuse.
    std::string m_pending;
};

} // namespace tablelink
