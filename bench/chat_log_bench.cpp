// The chat log at length: what one appended line costs once Memo1 holds 1,000, 10,000 and
// 100,000 lines, and what rebuilding the participant views costs with 200 rows. Runs the real
// path (station -> state -> main window and log file) of a serving station without clients,
// offscreen: lines of several speakers in their colours, dice results, this station's notices,
// times before every line. Beside it, in the same run, the plain log of release 0.1: a bare
// QPlainTextEdit of Memo1's size, each pass's lines appended as one plain text without times.
//
//   chat_log_bench [--batch N] [--lines-per-pass K] [--rounds R] [--hidden]
//
// K lines arrive between two passes of the event loop (100 by default: a busy table; 1: lines
// that come one at a time). Each round starts from an empty log; the median of the rounds is
// shown, as a single batch of lines takes only milliseconds. Every length is measured without
// and with the log file (written to a temporary folder); the difference is what the file costs.
// --hidden keeps the windows hidden, so that nothing is laid out or painted: the figure release
// 0.1's own chat_log_bench gives, as its window was never painted. The costs are the processor time
// of the thread that runs the window (painting included), so that other work on the machine does
// not count; the wall-clock time is shown beside it.

#include "core/log/log_file_writer.h"
#include "ui/windowed_station.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <time.h>

namespace {

using BenchClock = std::chrono::steady_clock;

const std::vector<int> kLengths = {1000, 10000, 100000};

struct Options {
    int batch = 1000;
    int perPass = 100;
    int rounds = 5;
    bool hidden = false;
};

Options options;

double microsecondsSince(BenchClock::time_point start, int count) {
    return std::chrono::duration<double, std::micro>(BenchClock::now() - start).count() / count;
}

double threadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Processor and wall-clock time of one batch, per line.
struct Cost {
    double cpu = 0;
    double wall = 0;
};

struct Stopwatch {
    double cpuStart = threadMicroseconds();
    BenchClock::time_point wallStart = BenchClock::now();
    Cost perLine(int count) const {
        return {(threadMicroseconds() - cpuStart) / count, microsecondsSince(wallStart, count)};
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A serving station without clients, its main window shown, its file under `folder` if any.
struct ServingWindow {
    tablelink::WindowedStation windowed;
    explicit ServingWindow(const std::optional<std::string>& folder) {
        windowed.tableLog().setFolder(folder);
        if (!options.hidden)
            windowed.mainWindow().show();
        windowed.station().setOwnUserName("GM");
        windowed.station().openServer(0);
    }
};

// Line n of a table: mostly players' lines in several colours, some of the own user's, a dice
// result now and then and one of this station's notices.
void appendLine(tablelink::Station& station, int n) {
    tablelink::StationState& state = station.state();
    const std::string number = std::to_string(n);
    switch (n % 20) {
    case 0:
        state.appendNotice("Player " + std::to_string(n % 7) + " が参加しました");
        break;
    case 5:
        state.appendChatLine("DiceBot : Player 3 : (2D6>=7) ＞ 9[4,5] ＞ 9 ＞ 成功");
        break;
    case 10:
        station.sendChatLine("a chat line of the game master, number " + number);
        break;
    default:
        state.appendChatLine("Player " + std::to_string(n % 7) +
                             " : a chat line of ordinary length, number " + number);
        break;
    }
}

// One round: the cost per line of the batch that brings the log to each length, painting
// included.
std::vector<Cost> appendRound(QApplication& app, const Options& o,
                              const std::optional<std::string>& folder) {
    ServingWindow serving(folder);
    tablelink::Station& station = serving.windowed.station();
    std::vector<Cost> perLine;
    int lines = 0;
    for (int length : kLengths) {
        while (lines < length - o.batch) {
            appendLine(station, lines++);
            if (lines % 1000 == 0)
                app.processEvents();
        }
        app.processEvents();
        const Stopwatch watch;
        for (int i = 0; i < o.batch; ++i) {
            appendLine(station, lines++);
            if (i % o.perPass == o.perPass - 1)
                app.processEvents();
        }
        app.processEvents();
        perLine.push_back(watch.perLine(o.batch));
    }
    // The station keeps only its newest lines in memory; the log file keeps them all.
    const auto kept = std::min<std::size_t>(static_cast<std::size_t>(lines),
                                            tablelink::StationState::MaxChatLines);
    if (station.state().chatLines().size() < kept)
        std::fprintf(stderr, "lines went missing: %zu of %d\n", station.state().chatLines().size(),
                     lines);
    return perLine;
}

// Release 0.1's log: Memo1 was a bare QPlainTextEdit, and each pass appended its lines as one
// plain text (no times, no colours, no cap on its length).
std::vector<Cost> plainRound(QApplication& app, const Options& o, QSize size) {
    QPlainTextEdit log;
    log.setReadOnly(true);
    log.resize(size);
    if (!o.hidden)
        log.show();
    QStringList pending;
    const auto flush = [&] {
        log.appendPlainText(pending.join(u'\n'));
        pending.clear();
    };
    const auto append = [&](int n) {
        pending << QStringLiteral("Player %1 : a chat line of ordinary length, number %2")
                       .arg(n % 7)
                       .arg(n);
        if (pending.size() == 1)
            QMetaObject::invokeMethod(&log, flush, Qt::QueuedConnection);
    };
    std::vector<Cost> perLine;
    int lines = 0;
    for (int length : kLengths) {
        while (lines < length - o.batch) {
            append(lines++);
            if (lines % 1000 == 0)
                app.processEvents();
        }
        app.processEvents();
        const Stopwatch watch;
        for (int i = 0; i < o.batch; ++i) {
            append(lines++);
            if (i % o.perPass == o.perPass - 1)
                app.processEvents();
        }
        app.processEvents();
        perLine.push_back(watch.perLine(o.batch));
    }
    return perLine;
}

QSize memoSize(QApplication& app) {
    ServingWindow serving(std::nullopt);
    app.processEvents();
    QWidget* memo = serving.windowed.mainWindow().findChild<QWidget*>(QStringLiteral("Memo1"));
    return memo ? memo->size() : QSize(520, 340);
}

// The file alone: one write(2) per pass of `perPass` lines, as the station makes it, or one per
// line (perPass 1, no flush request).
double fileWriterAlone(const std::string& folder, int perPass) {
    const tablelink::SystemClock clock;
    tablelink::LogFileWriter writer(clock, {});
    if (perPass > 1)
        writer.setFlushSoon([] {});
    writer.open(folder, {tablelink::LogSession::Role::Server, {}, 1});
    const tablelink::LogLine line{clock.now(),
                                  "Player 3 : a chat line of ordinary length, number 1",
                                  tablelink::LogLineKind::Chat};
    const int count = 100000;
    const auto start = BenchClock::now();
    for (int i = 0; i < count; ++i) {
        writer.append(line);
        if (i % perPass == perPass - 1)
            writer.flush();
    }
    return microsecondsSince(start, count);
}

// Every change of a 200-row participant list rebuilds both views.
double viewRebuild(QApplication& app) {
    ServingWindow serving(std::nullopt);
    tablelink::Station& station = serving.windowed.station();
    tablelink::UserList& users = station.state().userList();
    while (users.size() < 200)
        users.append("Player " + std::to_string(users.size()));
    app.processEvents();
    const int rebuilds = 1000;
    const auto start = BenchClock::now();
    for (int i = 0; i < rebuilds; ++i)
        users.replace(1 + i % 199, "Renamed " + std::to_string(i));
    app.processEvents();
    return microsecondsSince(start, rebuilds);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options& o = options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hidden") == 0) {
            o.hidden = true;
            continue;
        }
        if (i + 1 >= argc)
            break;
        const int value = std::max(1, std::atoi(argv[++i]));
        if (std::strcmp(argv[i - 1], "--batch") == 0)
            o.batch = std::min(value, kLengths.front());
        else if (std::strcmp(argv[i - 1], "--lines-per-pass") == 0)
            o.perPass = value;
        else if (std::strcmp(argv[i - 1], "--rounds") == 0)
            o.rounds = value;
    }
    QTemporaryDir folder;
    const QSize memo = memoSize(app);

    // [0]: without the file, [1]: with it, [2]: release 0.1's plain log; rounds of the three
    // alternate.
    std::vector<std::vector<Cost>> byLength[3];
    for (auto& lengths : byLength)
        lengths.resize(kLengths.size());
    for (int r = 0; r < o.rounds; ++r) {
        for (int kind = 0; kind < 3; ++kind) {
            const std::vector<Cost> round =
                kind == 2 ? plainRound(app, o, memo)
                          : appendRound(app, o,
                                        kind == 1 ? std::optional(folder.path().toStdString())
                                                  : std::nullopt);
            for (std::size_t k = 0; k < kLengths.size(); ++k)
                byLength[kind][k].push_back(round[k]);
        }
    }
    const auto medianOf = [](const std::vector<Cost>& costs, double Cost::*field) {
        std::vector<double> values;
        for (const Cost& c : costs)
            values.push_back(c.*field);
        return median(values);
    };
    std::printf("%d lines per pass of the event loop, median of %d rounds%s; us per line, "
                "processor (wall clock)\n",
                o.perPass, o.rounds, o.hidden ? ", windows hidden" : "");
    std::printf("%-10s %-18s %-18s %-10s %-18s %-13s %s\n", "log lines", "window, no file",
                "window, file", "file adds", "release 0.1 plain", "window / 0.1",
                "with file / 0.1");
    std::vector<double> perLine[3];
    for (std::size_t k = 0; k < kLengths.size(); ++k) {
        char cells[3][48];
        for (int kind = 0; kind < 3; ++kind) {
            perLine[kind].push_back(medianOf(byLength[kind][k], &Cost::cpu));
            std::snprintf(cells[kind], sizeof cells[kind], "%.2f (%.2f)", perLine[kind].back(),
                          medianOf(byLength[kind][k], &Cost::wall));
        }
        char ratio[16];
        std::snprintf(ratio, sizeof ratio, "%.2fx", perLine[0].back() / perLine[2].back());
        std::printf("%-10d %-18s %-18s %-10.2f %-18s %-13s %.2fx\n", kLengths[k], cells[0],
                    cells[1], perLine[1].back() - perLine[0].back(), cells[2], ratio,
                    perLine[1].back() / perLine[2].back());
    }
    for (int withFile = 0; withFile < 2; ++withFile) {
        const double growth = perLine[withFile].back() / perLine[withFile].front();
        std::printf("growth from %d to %d lines, %s: %.2fx (at most 1.2x: %s)\n", kLengths.front(),
                    kLengths.back(), withFile ? "file" : "no file", growth,
                    growth <= 1.2 ? "yes" : "no");
    }
    for (int withFile = 0; withFile < 2; ++withFile) {
        double worst = 0;
        for (std::size_t k = 0; k < kLengths.size(); ++k)
            worst = std::max(worst, perLine[withFile][k] / perLine[2][k]);
        std::printf("a line costs at most %.2fx release 0.1's plain log, %s (at most 2x: %s)\n",
                    worst, withFile ? "file" : "no file", worst <= 2 ? "yes" : "no");
    }
    const double fileAdds = perLine[1].back() - perLine[0].back();
    std::printf("the file adds %.2f us per line at %d lines (at most 20 us: %s)\n", fileAdds,
                kLengths.back(), fileAdds <= 20 ? "yes" : "no");
    const std::string alone = folder.filePath(QStringLiteral("alone")).toStdString();
    std::printf("log file writer alone: %.2f us per line, one write per %d lines; %.2f us with "
                "one write per line\n",
                fileWriterAlone(alone, o.perPass), o.perPass, fileWriterAlone(alone, 1));
    std::printf("participant views, 200 rows: %.1f us per rebuild\n", viewRebuild(app));
    return 0;
}
