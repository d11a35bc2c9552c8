// Relay benchmark: the station's server against `ncat --broker` on loopback, with the same
// clients, senders and line length, paced and flooding. See README.md.

#include "child_process.h"
#include "limits_run.h"
#include "posix_util.h"
#include "relay_report.h"
#include "relay_rig.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef TABLELINK_BINARY
#define TABLELINK_BINARY "tablelink"
#endif

using namespace tablelink::bench;

namespace {

struct Options {
    std::string tablelink = TABLELINK_BINARY;
    std::string ncat = "/usr/bin/ncat";
    std::uint16_t port = 0; // of a running station: then none is started
    std::vector<int> sizes{10, 50, 200};
    int threads = 4;
    std::size_t lineBytes = 64;
    double pacedSeconds = 10;
    double floodSeconds = 3;
    int window = 32;
    bool station = true;
    bool ncatToo = true;
    bool limits = false;
    bool spin = true;
    bool paced = true;
    bool flood = true;
    int limitClients = 500;
};

void usage() {
    std::fprintf(
        stderr,
        "usage: relay_bench [--tablelink PATH] [--ncat PATH] [--port P] [--sizes 10,50,200]\n"
        "                   [--threads T] [--line-bytes B] [--paced-seconds S]\n"
        "                   [--flood-seconds S] [--window W] [--only tablelink|ncat]\n"
        "                   [--cases paced|flood|both] [--no-spin]\n"
        "       relay_bench --limits [--clients N] [--tablelink PATH]\n");
}

// A later option overrides an earlier one. An unknown option or a missing value throws
// std::invalid_argument, which main() answers with the usage text and exit status 2.
Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so that the loop does not read the value as
        // an option of its own.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        if (a == "--tablelink")
            o.tablelink = value();
        else if (a == "--ncat")
            o.ncat = value();
        else if (a == "--port")
            o.port = static_cast<std::uint16_t>(std::stoi(value()));
        else if (a == "--sizes") {
            o.sizes.clear();
            std::stringstream list(value());
            for (std::string item; std::getline(list, item, ',');)
                o.sizes.push_back(std::stoi(item));
        } else if (a == "--threads")
            o.threads = std::stoi(value());
        else if (a == "--line-bytes")
            o.lineBytes = std::stoul(value());
        else if (a == "--paced-seconds")
            o.pacedSeconds = std::stod(value());
        else if (a == "--flood-seconds")
            o.floodSeconds = std::stod(value());
        else if (a == "--window")
            o.window = std::min(std::stoi(value()), 64);
        else if (a == "--only") {
            const std::string which = value();
            o.station = which == "tablelink";
            o.ncatToo = which == "ncat";
        } else if (a == "--cases") {
            // Each word switches off the other kind of case, so "both" leaves both on, while
            // "paced" clears flood and keeps paced.
            const std::string which = value();
            o.paced = which != "flood";
            o.flood = which != "paced";
        } else if (a == "--no-spin")
            o.spin = false;
        else if (a == "--limits")
            o.limits = true;
        else if (a == "--clients")
            o.limitClients = std::stoi(value());
        else
            throw std::invalid_argument("unknown option " + a);
    }
    return o;
}

// main() calls this to lay out the rows and measure() calls it again to run them. Both must get
// the same list in the same order, so the result may depend on nothing but the options and the
// client count.
std::vector<CaseSpec> casesFor(const Options& o, int clients) {
    std::vector<CaseSpec> cases;
    // Paced with every client sending goes last: a relay that cannot keep up with it is still
    // catching up when the case ends, which must not spill into another case.
    const std::pair<bool, int> order[] = {{false, 1}, {true, 1}, {true, clients}, {false, clients}};
    for (const auto& [flood, senders] : order) {
        if (flood ? !o.flood : !o.paced)
            continue;
        // The rate keeps its default of 10 lines per second, so 10 paced seconds make 100 lines
        // per sender.
        CaseSpec s;
        s.flood = flood;
        s.senders = senders;
        s.sendSeconds = flood ? o.floodSeconds : o.pacedSeconds;
        s.window = o.window;
        s.lineBytes = o.lineBytes;
        s.spin = o.spin;
        cases.push_back(s);
    }
    return cases;
}

// Starts the relay (unless one is given by port), joins the clients and runs every case.
void measure(bool station, const Options& o, int clients, std::vector<CaseRow>& rows) {
    // Stays empty when a running station is given by port. No process id is known then, so run()
    // gets 0 and leaves the CPU time unmeasured.
    std::unique_ptr<ChildProcess> relay;
    std::uint16_t port = o.port;
    if (station && port == 0) {
        relay = std::make_unique<ChildProcess>(
            std::vector<std::string>{o.tablelink, "serve", "--port", "0", "--name", "srv", "--json",
                                     "--no-log", "--no-limits"});
        // The station was told to pick its own port, so the clients cannot connect before the
        // child has reported which one it got.
        port = relay->waitServerPort(10000);
        if (port == 0)
            throw std::runtime_error("tablelink did not report a listening port");
    } else if (!station) {
        // ncat needs a port chosen beforehand. This happens even with --port, which names a
        // running station and not this relay.
        port = freeLoopbackPort();
        relay = std::make_unique<ChildProcess>(std::vector<std::string>{
            o.ncat, "--broker", "--max-conns", "2000", "-l", "127.0.0.1", std::to_string(port)});
        // A successful connect is the sign of readiness. The probe is closed at once and is not
        // one of the measured clients. A relay that still does not listen after 200 tries makes
        // join() throw.
        for (int i = 0; i < 200; ++i) { // until it listens
            const int fd = connectLoopbackWait(port, 100);
            if (fd >= 0) {
                close(fd);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    RelayRig rig(station ? Protocol::Station : Protocol::Lines, port, clients, o.threads);
    const double joinSeconds = rig.join(30 + clients * 0.5);
    std::fprintf(stderr, "%s: %d clients joined in %.2f s\n", station ? "tablelink" : "ncat",
                 clients, joinSeconds);
    const std::vector<CaseSpec> cases = casesFor(o, clients);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The rows of this client count are the last ones in the table, and both relays fill the
        // same ones. With two sizes of four cases each, rows holds 8 entries at the second size,
        // so its case 0 goes to row 4.
        CaseRow& row = rows[rows.size() - cases.size() + i];
        CaseResult r = rig.run(cases[i], relay ? relay->pid() : 0);
        printProgress(station ? "tablelink" : "ncat", row, r);
        if (station) {
            row.station = std::move(r);
            row.hasStation = true;
            row.stationJoin = joinSeconds;
        } else {
            row.ncat = std::move(r);
            row.hasNcat = true;
            row.ncatJoin = joinSeconds;
        }
    }
    if (relay)
        relay->stop(station ? "/quit" : "", 5000);
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options o = parse(argc, argv);
        // Writing to a relay that has gone then returns an error instead of ending the benchmark
        // by a signal.
        std::signal(SIGPIPE, SIG_IGN);
        tablelink::raiseDescriptorLimit();
        // The last argument 0 keeps a value the user has set. This has to come before a relay is
        // started, since a child gets its environment at that moment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (o.limits)
            return runLimits(o.tablelink, o.limitClients);
        std::vector<CaseRow> rows;
        for (int clients : o.sizes) {
            for (const CaseSpec& plan : casesFor(o, clients)) {
                CaseRow row;
                row.clients = clients;
                row.senders = plan.senders;
                row.flood = plan.flood;
                rows.push_back(std::move(row));
            }
            if (o.station)
                measure(true, o, clients, rows);
            if (o.ncatToo)
                measure(false, o, clients, rows);
        }
        std::printf("%s", markdownTable(rows).c_str());
        return 0;
    } catch (const std::invalid_argument& e) {
        // std::stoi and its relatives throw invalid_argument for text without a number, so
        // "--threads x" ends here too. A number out of range throws std::out_of_range and ends in
        // the handler below with status 1.
        std::fprintf(stderr, "%s\n", e.what());
        usage();
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "relay_bench: %s\n", e.what());
        return 1;
    }
}
