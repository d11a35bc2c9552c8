#pragma once
// The table's log of one station: its own notices appended to the chat log, and the log file that
// holds each mode from its start to its end. Both front ends make one beside their station.
//
// A server's file opens once it listens (its name needs the port bound), a client's once it is
// connected; both close when the mode ends, after the notice that tells how it ended. A client
// that reconnects by itself keeps its file: the tries and the table after them go on in it,
// until the tries stop or another opening begins.

#include "core/base/clock.h"
#include "core/log/log_file_writer.h"
#include "core/log/log_session.h"
#include "core/mode_events.h"
#include "core/notice_sink.h"
#include "core/station.h"
#include "core/table_notices.h"

#include <functional>
#include <optional>
#include <string>

namespace tablelink {

class TableLog : public ModeEvents, private StationObserver, private NoticeSink {
public:
    // `settleSoon` as for TableNotices; the file's lines of one pass also wait for that settle()
    // and go to the file together. Writes no file until setFolder().
    TableLog(Station& station, const Clock& clock, std::function<void()> settleSoon);
    ~TableLog() override;
    TableLog(const TableLog&) = delete;
    TableLog& operator=(const TableLog&) = delete;

    void settle() {
        m_writer.flush();
        m_notices->settle();
    }

    // The folder of the files of the modes that begin from now on; none writes no file.
    void setFolder(std::optional<std::string> folder) { m_folder = std::move(folder); }
    const std::optional<std::string>& folder() const { return m_folder; }
    // Called with the notice's text when the file failed, besides the notice in the log.
    void setOnFileFailure(std::function<void(const std::string&)> handler) {
        m_onFileFailure = std::move(handler);
    }
    // The file being written, or the last one tried; empty before the first.
    const std::string& filePath() const { return m_writer.path(); }
    bool isWriting() const { return m_writer.isOpen(); }

    void serverOpened(int port) override;
    void clientOpening(const std::string& address, int port) override;
    void leaving() override;
    void connectFailed() override;

private:
    void modeChanged(StationMode mode) override;
    void chatLineAppended(const LogLine& line) override;
    void notice(std::string text) override;
    void openFile(const LogSession& session);
    void fileFailed(const std::string& text);

    // Hears of a mode's end after the notices did, so that the file holds their last notice.
    class ModeEndWatch : public StationObserver {
    public:
        ModeEndWatch(LogFileWriter& writer, Station& station)
            : m_writer(writer), m_station(station) {}
        void modeChanged(StationMode mode) override;

    private:
        LogFileWriter& m_writer;
        Station& m_station;
    };

    Station& m_station;
    LogFileWriter m_writer;
    std::optional<std::string> m_folder;
    std::function<void(const std::string&)> m_onFileFailure;
    LogSession m_client{LogSession::Role::Client, {}, 0};
    std::optional<TableNotices> m_notices;
    ModeEndWatch m_modeEnd;
};

} // namespace tablelink
