#pragma once
// The chat log of one mode, written to disk as it grows: a header line when the file opens, one
// line "[2026-12-22 21:04:07] text" per appended line, a footer line when it closes, UTF-8.
//
// Each line goes to the kernel in one write(2) on a descriptor opened with O_APPEND before
// append() returns, so a killed or crashed process loses none (a power failure may; syncing
// each line would cost far more than a line is worth). A failure to create the folder, open or
// write is reported once through the error report, in the user's words; the writer then stops
// until the next open() and never throws for it.

#include "core/base/clock.h"
#include "core/log/log_line.h"
#include "core/log/log_session.h"

#include <functional>
#include <string>
#include <string_view>

namespace tablelink {

class LogFileWriter {
public:
    using ErrorReport = std::function<void(const std::string& text)>;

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

    bool isOpen() const { return m_fd >= 0; }
    // The file being written, or the last one tried.
    const std::string& path() const { return m_path; }

private:
    bool start(int fd, const LogSession& session);
    bool writeLine(const LocalTime& time, std::string_view text);
    void fail(int error);

    const Clock& m_clock;
    ErrorReport m_report;
    int m_fd = -1;
    std::string m_path;
    std::string m_buffer; // one line, reused
};

} // namespace tablelink
