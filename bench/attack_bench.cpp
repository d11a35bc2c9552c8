// The attacks of a stranger on the same network, over loopback, each against a server of its own
// with its default limits: a chat probe between two joined participants reports its latency
// during the attack, and the server's memory and CPU are sampled all along.
#include "attack_probe.h"
#include "child_process.h"
#include "posix_util.h"

#include "core/wire/closed_message.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tablelink::bench {
namespace {

using namespace std::chrono_literals;

// Samples the server's resident memory and CPU every 100 ms: the peak, and the busiest second.
class Monitor {
public:
    // The sampling thread starts with the object and runs until the destructor, which may have to
    // wait out one 100 ms sleep. The object's scope is therefore the measured span, and its
    // readings must be taken before that scope ends.
    explicit Monitor(pid_t pid) : m_pid(pid), m_thread([this] { loop(); }) {}
    ~Monitor() {
        m_stop = true;
        m_thread.join();
    }
    long peakKiB() const { return m_peak; }
    double busiestSecond() const { return m_busiest; } // in % of one core
    double secondsAtFullCore() const { return m_longestFull; }

private:
    void loop() {
        std::vector<double> cpu; // every 100 ms
        double run = 0;
        while (!m_stop) {
            // Only this thread writes the three figures, so a load followed by a store loses no
            // update, while the getters may read them from another thread at any time.
            m_peak = std::max(m_peak.load(), residentKiB(m_pid));
            cpu.push_back(cpuSeconds(m_pid));
            if (cpu.size() > 10) {
                // Eleven samples span ten sleeps, about one second, so the difference in CPU
                // seconds times 100 is a percentage of one core: from 3.20 s to 4.16 s gives 96 %.
                const double second = (cpu.back() - cpu[cpu.size() - 11]) * 100.0;
                m_busiest = std::max(m_busiest.load(), second);
                // Each sample whose last second reached 95 % adds 0.1 s, and one below that starts
                // over from 0. The first step comes only after a whole busy second: 1.5 s of full
                // load gives about 0.6.
                run = second >= 95.0 ? run + 0.1 : 0;
                m_longestFull = std::max(m_longestFull.load(), run);
            }
            std::this_thread::sleep_for(100ms);
        }
    }
    pid_t m_pid;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_peak{0};
    std::atomic<double> m_busiest{0};
    std::atomic<double> m_longestFull{0};
    // Declared last, so that the flag and the figures are initialised before the thread that uses
    // them starts.
    std::thread m_thread;
};

// Attacking sockets that read and drop whatever comes, until closed; or never read at all.
class Crowd {
public:
    enum class Reading { Drain, Never };
    explicit Crowd(Reading reading) : m_reading(reading) {}
    ~Crowd() { closeAll(); }

    void add(int fd) {
        std::lock_guard lock(m_mutex);
        m_fds.push_back(fd);
    }
    void start() {
        // With Never no thread is started, so what the server sends piles up in the socket
        // buffers.
        if (m_reading == Reading::Drain)
            m_thread = std::thread([this] { drain(); });
    }
    // Returns a copy, so that drain can poll without holding the lock and add is not held up
    // meanwhile.
    std::vector<int> fds() {
        std::lock_guard lock(m_mutex);
        return m_fds;
    }
    // The drain thread is joined before the descriptors are closed, since it could otherwise read
    // from a number the system has already given to another socket. Clearing the list leaves
    // nothing for the destructor's second call to close.
    void closeAll() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_fds)
            close(fd);
        m_fds.clear();
    }

private:
    void drain() {
        char buffer[1 << 16];
        while (!m_stop) {
            // The list is built anew on each pass, so that sockets added after start are drained
            // too. The 20 ms limit on poll bounds how long closeAll waits for this thread.
            std::vector<pollfd> polled;
            for (int fd : fds())
                polled.push_back({fd, POLLIN, 0});
            if (poll(polled.data(), polled.size(), 20) <= 0)
                continue;
            for (const pollfd& p : polled)
                if (p.revents & (POLLIN | POLLHUP))
                    (void)recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        }
    }
    Reading m_reading;
    std::mutex m_mutex;
    std::vector<int> m_fds;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool sendText(int fd, const std::string& bytes) {
    return sendAll(fd, bytes.data(), bytes.size(), 2000);
}

struct Outcome {
    std::string note; // what the attack achieved, in the case's own words
};

struct Case {
    const char* name;
    std::vector<std::string> wrapper; // e.g. prlimit, before the program
    std::vector<std::string> options; // after the usual serve options
    // Runs the attack; returns once the attacker has closed everything.
    std::function<Outcome(std::uint16_t port, AttackProbe& probe)> attack;
};

// 200 joins from 40 addresses: five each, what the join limit lets in within ten seconds.
Outcome joinFlood(std::uint16_t port, AttackProbe& probe) {
    Crowd crowd(Crowd::Reading::Drain);
    // Set before the first join, because watchFor forgets whatever the listener received earlier.
    // J199 is the name the last turn of the loop joins with.
    probe.watchFor("J199");
    const std::int64_t start = monotonicNs();
    for (int i = 0; i < 200; ++i) {
        // Five joins in a row share an address: i from 0 to 4 gives 10, and i from 195 to 199
        // gives 49, which makes 40 addresses.
        const int fd = connectLoopbackWait(port, 5000, 0, 10 + i / 5);
        if (fd < 0)
            continue;
        sendText(fd, encodeClosedMessage("AddUser", "J" + std::to_string(i)));
        crowd.add(fd);
    }
    crowd.start();
    // The list of the last join reaches every participant once all are registered.
    while (!probe.watchedSeen() && monotonicNs() - start < 30'000'000'000LL)
        std::this_thread::sleep_for(1ms);
    const double registered = double(monotonicNs() - start) / 1e9;
    // The crowd stays joined for three more seconds, so that the probe also times its lines while
    // the server has everyone in.
    std::this_thread::sleep_for(3s);
    crowd.closeAll();
    char note[160];
    std::snprintf(note, sizeof note,
                  "200 connections from 40 addresses joined; the last one's list reached the "
                  "probe %.2f s after the first connect",
                  registered);
    return {note};
}

// Connect, join and leave, 20 times a second for 10 s, from loopback as the probe: the join
// limit lets five in per ten seconds and refuses the rest.
Outcome joinChurn(std::uint16_t port, AttackProbe&) {
    int cycles = 0;
    const std::int64_t end = monotonicNs() + 10'000'000'000LL;
    const std::string join = encodeClosedMessage("AddUser", "Churn");
    // The next turn is a fixed 50 ms after the last one was due, not after it ended, so a slow
    // cycle is made up for by shorter waits. A failed connect uses up its turn.
    for (std::int64_t next = monotonicNs(); monotonicNs() < end; next += 50'000'000LL) {
        while (monotonicNs() < next)
            std::this_thread::sleep_for(1ms);
        const int fd = connectLoopbackWait(port, 2000);
        if (fd < 0)
            continue;
        sendText(fd, join);
        std::this_thread::sleep_for(5ms);
        close(fd);
        // Counts each connection made, whether or not the server let its join in.
        ++cycles;
    }
    char note[128];
    std::snprintf(note, sizeof note, "%d connect, join and leave cycles in 10 s from loopback",
                  cycles);
    return {note};
}

// `connections` joined flooders, each from the address `hostOf` gives it, each sending `line`
// `perSecond` times a second for 10 s; they drain what they are sent.
Outcome floodFrom(std::uint16_t port, int connections, const std::function<int(int)>& hostOf,
                  const std::string& typed, int perSecond, const char* what) {
    Crowd crowd(Crowd::Reading::Drain);
    // The senders index this list while they run, so it must be complete before the first of them
    // starts and stay unchanged until all have ended.
    std::vector<int> joined;
    for (int i = 0; i < connections; ++i) {
        const int fd = connectLoopbackWait(port, 5000, 0, hostOf(i));
        if (fd < 0)
            continue;
        const std::string name = "F" + std::to_string(i);
        sendText(fd, encodeClosedMessage("AddUser", name));
        crowd.add(fd);
        joined.push_back(fd);
    }
    crowd.start();
    std::this_thread::sleep_for(500ms);
    std::vector<std::thread> senders;
    std::atomic<std::uint64_t> sentLines{0};
    // One deadline for all senders, so that those started later do not run past the others.
    const std::int64_t end = monotonicNs() + 10'000'000'000LL;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        // The index is copied, as it changes with the next turn of the loop. The rest is borrowed
        // by reference, which holds because the senders are joined before this function returns.
        senders.emplace_back([&, i] {
            const std::string message =
                encodeClosedMessage("Message", "F" + std::to_string(i) + " : " + typed);
            // Nanoseconds from one line to the next: 20 a second gives 50,000,000.
            const std::int64_t step = 1'000'000'000LL / perSecond;
            for (std::int64_t next = monotonicNs(); monotonicNs() < end; next += step) {
                while (monotonicNs() < next)
                    std::this_thread::sleep_for(1ms);
                if (!sendAll(joined[i], message.data(), message.size(), 200))
                    continue; // the server is reading slowly: that is the limit working
                ++sentLines;
            }
        });
    }
    // The senders must have ended before the crowd closes the descriptors they write to.
    for (std::thread& t : senders)
        t.join();
    crowd.closeAll();
    char note[192];
    std::snprintf(note, sizeof note, "%zu connections sent %llu %s in 10 s", joined.size(),
                  static_cast<unsigned long long>(sentLines.load()), what);
    return {note};
}

Outcome diceFlood(std::uint16_t port, AttackProbe&) {
    // One connection for each host number from 10 to 25. At 20 lines a second for 10 s they send
    // about 3,200 rolls at most.
    return floodFrom(
        port, 16, [](int i) { return 10 + i; }, "x20 200D10000", 20,
        "x20 200D10000 rolls, 20 a second each, from 16 addresses");
}

// What one pair of hosts gets in: five joins each within the join window.
Outcome diceFloodTwoAddresses(std::uint16_t port, AttackProbe&) {
    // The remainder deals the ten connections out to host numbers 10 and 11 in turn, five each,
    // for about 2,000 rolls at most.
    return floodFrom(
        port, 10, [](int i) { return 10 + i % 2; }, "x20 200D10000", 20,
        "x20 200D10000 rolls, 20 a second each, from 2 addresses");
}

Outcome lineFlood(std::uint16_t port, AttackProbe&) {
    // Sixteen connections times 20 lines times 65,000 characters offer the server about 20.8 MB a
    // second.
    return floodFrom(
        port, 16, [](int i) { return 10 + i; }, std::string(65'000, 'w'), 20,
        "64 KB lines, 20 a second each, from 16 addresses");
}

Outcome neverReading(std::uint16_t port, AttackProbe&) {
    Crowd crowd(Crowd::Reading::Never);
    for (int i = 0; i < 150; ++i) {
        const int fd = connectLoopbackWait(port, 5000, 4096);
        if (fd < 0)
            continue;
        sendText(fd, encodeClosedMessage("AddUser", "N" + std::to_string(i)));
        crowd.add(fd);
    }
    std::this_thread::sleep_for(1s);
    const std::string body(70'000, 'x');
    int i = 0;
    // Each line gets a single non-blocking send, so a socket with a full buffer takes only part of
    // it and the loop moves on. MSG_NOSIGNAL turns a connection the server has dropped into an
    // error return, where SIGPIPE would end the whole bench.
    for (int fd : crowd.fds()) {
        const std::string line =
            encodeClosedMessage("Message", "N" + std::to_string(i++) + " : " + body);
        (void)send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    // The unread connections stay open for 5 s, while the Monitor goes on sampling the server's
    // memory.
    std::this_thread::sleep_for(5s);
    crowd.closeAll();
    return {"150 joined connections that never read sent one 70 KB line each"};
}

Outcome idleDescriptors(std::uint16_t port, AttackProbe&) {
    Crowd crowd(Crowd::Reading::Never);
    // With the probe's two connections these would leave 2 of the 1024 descriptors for everything
    // else the server holds open, so it runs out before it has accepted them all.
    for (int i = 0; i < 1020; ++i)
        crowd.add(connectLoopback(port)); // those the server cannot accept wait in its queue
    std::this_thread::sleep_for(8s);
    // A newcomer while no descriptor is left: it gets in once the idle ones have gone.
    const int late = connectLoopbackWait(port, 5000); // the system's queue takes it
    const std::string join = encodeClosedMessage("AddUser", "Late");
    std::this_thread::sleep_for(500ms);
    crowd.closeAll();
    // The clock starts once the idle sockets are closed, so the time in the note is what the
    // server needs to recover and let the newcomer in.
    const std::int64_t closed = monotonicNs();
    if (late < 0 || !sendText(late, join))
        return {"1020 idle sockets under a 1024-descriptor limit; a newcomer could NOT connect"};
    // Collects everything received, so that a reply cut in two between reads is still found.
    std::string seen;
    char buffer[4096];
    bool in = false;
    while (!in && monotonicNs() - closed < 10'000'000'000LL) {
        pollfd p{late, POLLIN, 0};
        if (poll(&p, 1, 50) == 1) {
            const ssize_t n = recv(late, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            seen.append(buffer, static_cast<std::size_t>(n));
            in = seen.find("GMUser") != std::string::npos;
        }
    }
    if (late >= 0)
        close(late);
    char note[160];
    std::snprintf(note, sizeof note,
                  "1020 idle sockets under a 1024-descriptor limit; a join after they closed %s "
                  "in %.2f s",
                  in ? "got in" : "did NOT get in", double(monotonicNs() - closed) / 1e9);
    return {note};
}

Outcome connectChurn(std::uint16_t port, AttackProbe&) {
    Crowd open(Crowd::Reading::Drain);
    // These connections never send a join; they are only held open and drained while the churners
    // work.
    for (int i = 0; i < 450; ++i) {
        const int fd = connectLoopbackWait(port, 5000);
        if (fd >= 0)
            open.add(fd);
    }
    open.start();
    std::atomic<int> connects{0};
    std::atomic<int> slow{0};
    std::vector<std::thread> churners;
    const std::int64_t end = monotonicNs() + 5'000'000'000LL;
    for (int t = 0; t < 4; ++t) {
        churners.emplace_back([&] {
            while (monotonicNs() < end) {
                const std::int64_t start = monotonicNs();
                const int fd = connectLoopbackWait(port, 3000);
                if (fd < 0)
                    continue;
                ++connects;
                // Linux repeats an unanswered connection request after about one second, so a
                // connect whose first request was dropped lands here. Failed connects are in
                // neither count.
                if (monotonicNs() - start >= 1'000'000'000LL)
                    ++slow;
                close(fd);
            }
        });
    }
    for (std::thread& t : churners)
        t.join();
    open.closeAll();
    char note[160];
    std::snprintf(note, sizeof note,
                  "450 open connections, 4 threads connecting and closing for 5 s: %d connects "
                  "(%.0f/s), %d took 1 s or more",
                  connects.load(), connects / 5.0, slow.load());
    return {note};
}

Outcome renameAndChatFlood(std::uint16_t port, AttackProbe&) {
    const int fd = connectLoopbackWait(port, 5000);
    sendText(fd, encodeClosedMessage("AddUser", "M"));
    std::this_thread::sleep_for(300ms);
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> notices{0};
    // Reads while the main thread sends, so that the server's replies do not back up on this
    // connection, and counts the notices among them.
    std::thread reader([&] {
        std::string seen;
        char buffer[1 << 16];
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) == 1) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return;
                seen.append(buffer, static_cast<std::size_t>(n));
                // Erasing up to and including the opening bracket breaks the match just counted,
                // so the next search goes on behind it: "ab[tablelink] x" becomes "tablelink] x".
                for (std::size_t at; (at = seen.find("[tablelink]")) != std::string::npos;) {
                    ++notices;
                    seen.erase(0, at + 1);
                }
                // The last 64 bytes are enough to complete a marker cut between two reads. Those
                // already counted have lost their bracket and are not found again.
                if (seen.size() > 64)
                    seen.erase(0, seen.size() - 64);
            }
        }
    });
    // One burst is 200 messages, a rename and a chat line in turn, built beforehand so that the
    // loop below does nothing but send.
    std::string burst;
    for (int i = 0; i < 100; ++i) {
        burst += encodeClosedMessage("ReNameUser", "M" + std::to_string(i));
        burst += encodeClosedMessage("Message", "M : flood " + std::to_string(i));
    }
    int bursts = 0;
    const std::int64_t end = monotonicNs() + 5'000'000'000LL;
    // Only bursts sent in full are counted, and the first failed send ends the flood early.
    while (monotonicNs() < end && sendText(fd, burst))
        ++bursts;
    // Leaves the reader a second to pick up the last notices. It is then joined before the
    // descriptor it reads from is closed.
    std::this_thread::sleep_for(1s);
    stop = true;
    reader.join();
    close(fd);
    char note[160];
    std::snprintf(note, sizeof note,
                  "one participant sent %d renames and as many chat lines in 5 s; it got %llu "
                  "notices",
                  bursts * 100, static_cast<unsigned long long>(notices.load()));
    return {note};
}

// Runs one attack against a fresh server and prints its figures. The case holds if the server
// still runs, the probe got back as many lines as it sent, and the run at full load was no longer
// than 1.0 s. Throws when the server does not start or the probe cannot join.
bool runCase(const std::string& tablelink, const Case& c) {
    std::vector<std::string> argv = c.wrapper;
    for (const char* a : {"serve", "--port", "0", "--name", "srv", "--json", "--no-log"})
        argv.emplace_back(a);
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    // The program goes between the wrapper and its own arguments, as in "prlimit
    // --nofile=1024:1024 PROGRAM serve --port 0". As prlimit replaces itself with the program, the
    // process sampled below is the server itself.
    argv.insert(argv.begin() + static_cast<std::ptrdiff_t>(c.wrapper.size()), tablelink);
    ChildProcess server(argv);
    const std::uint16_t port = server.waitServerPort(10000);
    if (port == 0)
        throw std::runtime_error("the server did not start");
    AttackProbe probe(port);
    std::this_thread::sleep_for(1s);
    const long before = residentKiB(server.pid());
    Outcome outcome;
    double busiest = 0;
    double full = 0;
    long peak = 0;
    {
        // Created before the attack and kept through the 10 s after it, so the peak and the
        // busiest second also cover the server's cleaning up.
        Monitor monitor(server.pid());
        probe.startCase();
        outcome = c.attack(port, probe);
        // Lines still under way get half a second to arrive, because the probe counts no arrival
        // after endCase.
        std::this_thread::sleep_for(500ms);
        probe.endCase();
        std::this_thread::sleep_for(10s);
        busiest = monitor.busiestSecond();
        full = monitor.secondsAtFullCore();
        peak = monitor.peakKiB();
    }
    const long after = residentKiB(server.pid());
    const LatencyHistogram latencies = probe.latencies();
    const double p99 = double(latencies.quantileNs(0.99)) / 1e6;
    const bool alive = server.running();
    std::printf("%s: %s\n", c.name, outcome.note.c_str());
    std::printf("  probe: %llu of %llu lines delivered, p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                static_cast<unsigned long long>(probe.received()),
                static_cast<unsigned long long>(probe.sent()),
                double(latencies.quantileNs(0.5)) / 1e6, p99, double(latencies.maxNs()) / 1e6);
    std::printf("  server RSS %ld KiB before, peak %ld, 10 s after %ld (%+.1f %%); busiest second "
                "%.0f %% CPU, %.1f s in a row at a full core; %s\n",
                before, peak, after, 100.0 * double(after - before) / double(before), busiest, full,
                alive ? "still running" : "NOT running");
    // Shows each case's result as soon as it is known, even when the output goes to a pipe or a
    // file.
    std::fflush(stdout);
    server.stop("/quit", 5000);
    return alive && probe.received() == probe.sent() && full <= 1.0;
}

} // namespace
} // namespace tablelink::bench

int main(int argc, char** argv) {
    using namespace tablelink::bench;
    tablelink::raiseDescriptorLimit(); // the attackers' own sockets
    // attack_bench [--case NAME]: all cases, or the one named.
    const std::string only = argc > 2 && std::string(argv[1]) == "--case" ? argv[2] : "";
    const std::string tablelink = TABLELINK_BINARY;
    const std::vector<Case> cases = {
        {"join flood", {}, {}, joinFlood},
        {"never-reading joined connections", {}, {}, neverReading},
        // Above the descriptors, so that they run out before the maximum of connections applies.
        {"idle descriptors",
         {"/usr/bin/prlimit", "--nofile=1024:1024"},
         {"--max-connections", "2000"},
         idleDescriptors},
        {"connect churn", {}, {}, connectChurn},
        {"rename and chat flood", {}, {}, renameAndChatFlood},
        {"join churn", {}, {}, joinChurn},
        {"dice flood", {}, {}, diceFlood},
        {"dice flood from two addresses", {}, {}, diceFloodTwoAddresses},
        {"64 KB line flood", {}, {}, lineFlood},
    };
    bool ok = true;
    for (const Case& c : cases) {
        if (!only.empty() && only != c.name)
            continue;
        // A case that cannot even start counts as failed, and the remaining ones still run.
        try {
            ok &= runCase(tablelink, c);
        } catch (const std::exception& e) {
            std::printf("%s: failed: %s\n", c.name, e.what());
            ok = false;
        }
    }
    std::printf(ok ? "every case held\n" : "some case did not hold\n");
    return ok ? 0 : 1;
}
