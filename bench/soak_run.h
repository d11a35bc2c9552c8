#pragma once
// The soak: many clients chat on one station while some of them, at random, reset their
// connection or leave and join again. It checks that the clients that stayed receive every line
// of every other one that stayed, in order, that the server keeps answering a probe, and that its
// resident memory comes back to where it was once the churned clients have rejoined.

#include <cstdint>
#include <string>

namespace tablelink::bench {

struct SoakConfig {
    std::string tablelink;
    int clients = 200;
    double churnFraction = 0.2; // this share of the clients churns; the rest stays
    double warmupSeconds = 5;   // chat and churn before "before" is measured
    double seconds = 60;        // chat and churn between "before" and "after"
    double linesPerSecond = 1;  // per client
    double churnPerSecond = 2;  // departures per second (each followed by a rejoin)
    double probeIntervalSeconds = 0.2;
    double probeBoundSeconds = 2; // a probe line must come back within this
    std::size_t lineBytes = 40;
    std::uint32_t seed = 1;
    bool verbose = true;
};

struct SoakResult {
    int stayers = 0;
    std::uint64_t stayerLinesSent = 0;
    std::uint64_t expected = 0; // deliveries between stayers (other than the sender's echo)
    std::uint64_t delivered = 0;
    std::uint64_t outOfOrder = 0;
    std::uint64_t echoesMissing = 0;
    std::uint64_t resets = 0, leaves = 0, rejoins = 0;
    std::uint64_t probes = 0;
    double probeMaxSeconds = 0;
    bool probeTimedOut = false;
    int finalRows = 0; // participant list rows at the probe once all have rejoined
    long rssBeforeKiB = 0, rssAfterKiB = 0;
    std::uint64_t chatLinesBetween = 0; // lines the server logged between the two measurements
    bool serverAlive = false;
    double joinSeconds = 0;
    std::string failure; // empty when the soak itself ran to its end

    std::uint64_t lost() const { return expected > delivered ? expected - delivered : 0; }
    double rssGrowth() const {
        return rssBeforeKiB > 0 ? double(rssAfterKiB - rssBeforeKiB) / double(rssBeforeKiB) : 0;
    }
};

SoakResult runSoak(const SoakConfig& config);
// One line per figure, for people.
std::string describe(const SoakConfig& config, const SoakResult& result);

} // namespace tablelink::bench
