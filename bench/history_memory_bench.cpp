// The serving station's memory through floods of long lines, as stuck peers send them: rounds of
// 150 joined connections that never read, each sending one 60 KB line, then closing. Every line
// reaches the chat log and the history (the server runs without its limits, so that none is
// dropped), which keep at most 4 MiB of text each; after each round the server's resident memory
// should come back to within 20 % of the start plus that 4 MiB.
//
// history_memory_bench [ROUNDS]: three rounds unless told.
#include "child_process.h"
#include "posix_util.h"

#include "core/wire/closed_message.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tablelink::bench {
namespace {

using namespace std::chrono_literals;

constexpr int kConnections = 150;
constexpr std::size_t kLineBytes = 60'000;
constexpr long kBoundKiB = 4 * 1024;

// One round: the connections join, each sends its line without reading anything, and all close.
int floodRound(std::uint16_t port, int round) {
    std::vector<int> fds;
    for (int i = 0; i < kConnections; ++i) {
        const int fd = connectLoopbackWait(port, 5000, 4096);
        if (fd < 0)
            continue;
        const std::string name = "R" + std::to_string(round) + "N" + std::to_string(i);
        const std::string join = encodeClosedMessage("AddUser", name);
        if (sendAll(fd, join.data(), join.size(), 2000))
            fds.push_back(fd);
        else
            close(fd);
    }
    std::this_thread::sleep_for(1s);
    const std::string body(kLineBytes, 'x');
    for (std::size_t i = 0; i < fds.size(); ++i) {
        const std::string line = encodeClosedMessage(
            "Message", "R" + std::to_string(round) + "N" + std::to_string(i) + " : " + body);
        (void)send(fds[i], line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    std::this_thread::sleep_for(5s);
    for (int fd : fds)
        close(fd);
    return static_cast<int>(fds.size());
}

} // namespace
} // namespace tablelink::bench

int main(int argc, char** argv) {
    using namespace tablelink::bench;
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    ChildProcess server({TABLELINK_BINARY, "serve", "--port", "0", "--name", "srv", "--json",
                         "--no-log", "--no-limits"});
    const std::uint16_t port = server.waitServerPort(10000);
    if (port == 0) {
        std::printf("the server did not start\n");
        return 1;
    }
    std::this_thread::sleep_for(1s);
    const long before = residentKiB(server.pid());
    const long bound = before + before / 5 + kBoundKiB;
    std::printf("server RSS at the start %ld KiB; bound %ld KiB (start + 20 %% + 4 MiB)\n", before,
                bound);
    bool met = true;
    for (int round = 1; round <= rounds; ++round) {
        const int joined = floodRound(port, round);
        // What the departed connections held goes back to the system a second after they go.
        std::this_thread::sleep_for(3s);
        const long after = residentKiB(server.pid());
        met &= after <= bound;
        std::printf(
            "round %d: %d connections sent one %zu-byte line each; RSS %ld KiB (%+.1f %%)\n", round,
            joined, kLineBytes, after, 100.0 * double(after - before) / double(before));
        std::fflush(stdout);
    }
    const bool alive = server.running();
    server.stop("/quit", 5000);
    std::printf("%s\n", !alive ? "the server did NOT keep running"
                        : met  ? "within the bound after every round"
                               : "NOT within the bound after every round");
    return alive && met ? 0 : 1;
}
