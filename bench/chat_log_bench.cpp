// The chat log at length: what one appended line costs once Memo1 holds 1,000, 10,000 and
// 100,000 lines, and what rebuilding the participant views costs with 200 rows. Runs the real
// path (station -> state -> main window) of a serving station without clients, offscreen.
//
//   chat_log_bench [--batch N]

#include "ui/windowed_station.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start, int count) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int batch = 1000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--batch") == 0)
            batch = std::atoi(argv[i + 1]);

    tablelink::WindowedStation windowed;
    windowed.mainWindow().show();
    tablelink::Station& station = windowed.station();
    station.setOwnUserName("GM");
    station.openServer(0);
    const auto* memo = windowed.mainWindow().findChild<QPlainTextEdit*>("Memo1");

    std::printf("%-12s %-18s %s\n", "log lines", "us per line", "(last batch of lines)");
    const std::vector<int> lengths = {1000, 10000, 100000};
    std::vector<double> perLine;
    int lines = 0;
    for (int length : lengths) {
        // Fill up to just below the length, then time the last batch, with painting.
        while (lines < length - batch) {
            station.Edit1KeyPress("filler line " + std::to_string(lines++));
            if (lines % 1000 == 0)
                app.processEvents();
        }
        app.processEvents();
        const auto start = Clock::now();
        for (int i = 0; i < batch; ++i) {
            station.Edit1KeyPress("a chat line of ordinary length, number " +
                                  std::to_string(lines++));
            if (i % 100 == 99)
                app.processEvents();
        }
        app.processEvents();
        perLine.push_back(microsecondsSince(start, batch));
        std::printf("%-12d %-18.2f (memo holds %d blocks)\n", length, perLine.back(),
                    memo->document()->blockCount());
    }
    const double growth = perLine.back() / perLine.front();
    std::printf("growth from %d to %d lines: %.2fx (within +-20%%: %s)\n", lengths.front(),
                lengths.back(), growth, growth <= 1.2 && growth >= 0.8 ? "yes" : "no");

    // Participant views: every change of a 200-row list rebuilds both views.
    tablelink::UserList& users = station.state().userList();
    while (users.size() < 200)
        users.append("Player " + std::to_string(users.size()));
    const int rebuilds = 1000;
    const auto start = Clock::now();
    for (int i = 0; i < rebuilds; ++i)
        users.replace(1 + i % 199, "Renamed " + std::to_string(i));
    app.processEvents();
    std::printf("participant views, 200 rows: %.1f us per rebuild\n",
                microsecondsSince(start, rebuilds));
    return 0;
}
