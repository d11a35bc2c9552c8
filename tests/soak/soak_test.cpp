// A short soak over loopback: clients chat while some reset or leave and rejoin. Nothing that
// the clients which stayed sent may be lost or reordered, and the server must keep answering.

#include "posix_util.h"
#include "soak_run.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace tablelink::bench;

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    tablelink::raiseDescriptorLimit();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SoakConfig config;
    config.tablelink = TABLELINK_BINARY;
    // Each join costs the server a 100 ms pause, so the client count sets most of the run time.
    config.clients = 30;
    config.warmupSeconds = 2;
    config.seconds = 5;
    config.linesPerSecond = 4;
    config.churnPerSecond = 2;
    config.probeBoundSeconds = 5; // generous: a slow or loaded machine must not fail this
    const SoakResult r = runSoak(config);
    std::printf("%s", describe(config, r).c_str());

    bool ok = true;
    auto check = [&ok](bool condition, const char* what) {
        if (!condition) {
            std::printf("FAILED: %s\n", what);
            ok = false;
        }
    };
    check(r.failure.empty(), "the soak ran to its end");
    check(r.resets > 0 && r.leaves > 0 && r.rejoins > 0, "clients churned");
    check(r.lost() == 0, "every stayer received every line of every other stayer");
    check(r.outOfOrder == 0, "lines arrived in order per sender");
    check(r.echoesMissing == 0, "every stayer's line came back to it");
    check(!r.probeTimedOut, "the probe was always answered");
    check(r.finalRows == config.clients + 1, "the participant list is whole after rejoining");
    check(r.serverAlive, "the server is still running");
#ifndef TABLELINK_SANITIZED
    // Under the sanitizers the allocator keeps freed memory in quarantine.
    check(r.rssGrowth() <= 0.10, "the server's memory came back within 10 %");
#endif
    return ok ? 0 : 1;
}
