#pragma once
// The headless station, `tablelink serve|join ...`: the same Station as the windows, driven by
// lines on standard input, its events printed on standard output.

#include "cli/headless_alerts.h"
#include "cli/headless_characters.h"
#include "cli/headless_input.h"
#include "cli/headless_options.h"
#include "cli/headless_output.h"
#include "core/table_log.h"
#include "qtnet/qt_station.h"
#include "qtnet/termination_signals.h"
#include "web/web_table.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

namespace tablelink {

class HeadlessSession : public QObject {
    Q_OBJECT
public:
    // The status of a client whose established connection was lost.
    static constexpr int kLostStatus = 3;

    explicit HeadlessSession(const HeadlessOptions& options, QObject* parent = nullptr);
    ~HeadlessSession() override;

    // Opens the socket; false when that failed at once (its error event is printed).
    bool start();
    // Runs one line of standard input.
    void runLine(const std::string& line);
    void sendChatLine(const std::string& typed);

protected:
    bool event(QEvent* event) override;

signals:
    // The process is to end with `status`.
    void finished(int status);

private:
    std::optional<TablePasswords> readPasswords();
    void takeLine(const QByteArray& line);
    void runNext();
    void endOfInput();
    void finish(int status);
    void pickGameMaster(const std::string& argument);
    void chooseTab(const std::string& name);
    void changeTableSetting(const std::string& line);
    void chooseGameSystem(const std::string& id);

    Station& station() { return m_qt.station(); }

    HeadlessOptions m_options;
    HeadlessOutput m_output;
    HeadlessCharacters m_characters;
    QtStation<HeadlessAlerts> m_qt;
    SystemClock m_clock;
    std::optional<TableLog> m_log; // made once the output hears of the state first
    // serve --web: after the output, so that the web event follows the mode event.
    std::optional<WebTable> m_web;
    HeadlessInput m_input;
    TerminationSignals m_signals;
    std::deque<std::string> m_lines;
    // The tab the typed lines speak into; empty for the first.
    std::string m_tab;
    QTimer m_pace;
    bool m_inputEnded = false;

    class ModeWatch;
    std::unique_ptr<ModeWatch> m_modeWatch;
    bool m_leaving = false; // this station's own /quit, end of input or signal
    bool m_finished = false;
};

// Runs `tablelink serve|join` as `options` say; `argc` and `argv` go to the Qt application.
// Returns the exit status.
int runHeadless(const HeadlessOptions& options, int argc, char** argv);

} // namespace tablelink
