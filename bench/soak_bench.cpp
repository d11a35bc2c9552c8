// The soak benchmark: 200 clients on one station for about a minute, a fifth of them churning.
// Exit status 0 when nothing was lost and the server's memory came back. See README.md.

#include "posix_util.h"
#include "soak_run.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#ifndef TABLELINK_BINARY
// A bare name used when the build defines no path; --tablelink replaces either one.
#define TABLELINK_BINARY "tablelink"
#endif

using namespace tablelink::bench;

int main(int argc, char** argv) {
    SoakConfig config;
    config.tablelink = TABLELINK_BINARY;
    // Options are read as pairs of flag and value, so i moves by two; a flag not known here ends
    // the run with status 2.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--tablelink")
            config.tablelink = v;
        else if (a == "--clients")
            config.clients = std::stoi(v);
        else if (a == "--seconds")
            config.seconds = std::stod(v);
        else if (a == "--warmup")
            config.warmupSeconds = std::stod(v);
        else if (a == "--rate")
            config.linesPerSecond = std::stod(v);
        else if (a == "--churn-per-second")
            config.churnPerSecond = std::stod(v);
        else if (a == "--seed")
            config.seed = std::uint32_t(std::stoul(v));
        else {
            std::fprintf(stderr,
                         "usage: soak_bench [--tablelink PATH] [--clients N] [--seconds S] "
                         "[--warmup S] [--rate LINES/S] [--churn-per-second R] [--seed K]\n");
            return 2;
        }
    }
    try {
        // The soak's own socket sends pass MSG_NOSIGNAL; this covers other writes to a closed
        // peer, which would otherwise end the process.
        std::signal(SIGPIPE, SIG_IGN);
        tablelink::raiseDescriptorLimit();
        // The final 0 keeps a platform the caller has already set.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        const SoakResult r = runSoak(config);
        std::printf("%s", describe(config, r).c_str());
        // A probe timeout needs no test of its own because it also sets failure. With 200 clients
        // the list must show 201 rows, and 50000 KiB before allows up to 55000 KiB after.
        const bool ok = r.failure.empty() && r.lost() == 0 && r.outOfOrder == 0 &&
                        r.echoesMissing == 0 && r.serverAlive &&
                        r.finalRows == config.clients + 1 && r.rssGrowth() <= 0.10;
        std::printf("%s\n", ok ? "soak passed" : "SOAK FAILED");
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak_bench: %s\n", e.what());
        return 1;
    }
}
