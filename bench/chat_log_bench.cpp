// The chat log at length: what one appended line costs once Memo1 holds 1,000, 10,000 and
// 100,000 lines, and what rebuilding the participant views costs with 200 rows. Runs the real
// path (station -> state -> main window) of a serving station without clients, offscreen.
//
//   chat_log_bench [--batch N] [--lines-per-pass K] [--rounds R]
//
// K lines arrive between two passes of the event loop (100 by default: a busy table; 1: lines
// that come one at a time). Each round starts from an empty log; the median of the rounds is
// shown, as a single batch of lines takes only milliseconds.

#include "ui/windowed_station.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<int> kLengths = {1000, 10000, 100000};

struct Options {
    int batch = 1000;
    int perPass = 100;
    int rounds = 5;
};

double microsecondsSince(Clock::time_point start, int count) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A serving station without clients, its main window shown.
struct ServingWindow {
    tablelink::WindowedStation windowed;
    ServingWindow() {
        windowed.mainWindow().show();
        windowed.station().setOwnUserName("GM");
        windowed.station().openServer(0);
    }
};

// One round: the cost per line of the batch that brings the log to each length, painting
// included.
std::vector<double> appendRound(QApplication& app, const Options& o) {
    ServingWindow serving;
    tablelink::Station& station = serving.windowed.station();
    std::vector<double> perLine;
    int lines = 0;
    for (int length : kLengths) {
        while (lines < length - o.batch) {
            station.sendChatLine("filler line " + std::to_string(lines++));
            if (lines % 1000 == 0)
                app.processEvents();
        }
        app.processEvents();
        const auto start = Clock::now();
        for (int i = 0; i < o.batch; ++i) {
            station.sendChatLine("a chat line of ordinary length, number " +
                                 std::to_string(lines++));
            if (i % o.perPass == o.perPass - 1)
                app.processEvents();
        }
        app.processEvents();
        perLine.push_back(microsecondsSince(start, o.batch));
    }
    return perLine;
}

// Every change of a 200-row participant list rebuilds both views.
double viewRebuild(QApplication& app) {
    ServingWindow serving;
    tablelink::Station& station = serving.windowed.station();
    tablelink::UserList& users = station.state().userList();
    while (users.size() < 200)
        users.append("Player " + std::to_string(users.size()));
    app.processEvents();
    const int rebuilds = 1000;
    const auto start = Clock::now();
    for (int i = 0; i < rebuilds; ++i)
        users.replace(1 + i % 199, "Renamed " + std::to_string(i));
    app.processEvents();
    return microsecondsSince(start, rebuilds);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--batch") == 0)
            o.batch = std::min(value, kLengths.front());
        else if (std::strcmp(argv[i], "--lines-per-pass") == 0)
            o.perPass = value;
        else if (std::strcmp(argv[i], "--rounds") == 0)
            o.rounds = value;
    }

    std::vector<std::vector<double>> byLength(kLengths.size());
    for (int r = 0; r < o.rounds; ++r) {
        const std::vector<double> round = appendRound(app, o);
        for (std::size_t k = 0; k < kLengths.size(); ++k)
            byLength[k].push_back(round[k]);
    }
    std::printf("%d lines per pass of the event loop, median of %d rounds\n", o.perPass, o.rounds);
    std::printf("%-12s %s\n", "log lines", "us per line");
    std::vector<double> perLine;
    for (std::size_t k = 0; k < kLengths.size(); ++k) {
        perLine.push_back(median(byLength[k]));
        std::printf("%-12d %.2f\n", kLengths[k], perLine.back());
    }
    const double growth = perLine.back() / perLine.front();
    std::printf("growth from %d to %d lines: %.2fx (within +-20%%: %s)\n", kLengths.front(),
                kLengths.back(), growth, growth <= 1.2 && growth >= 0.8 ? "yes" : "no");
    std::printf("participant views, 200 rows: %.1f us per rebuild\n", viewRebuild(app));
    return 0;
}
