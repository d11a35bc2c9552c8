/*
 * Turns measured results into text: a progress line on stderr for each finished case, and the
 * final Markdown tables from the collected rows. Both use the same small formatters, which take
 * nanoseconds and give whole microseconds. Nothing here keeps state between calls. A row may hold
 * the result of one relay or of both, and the verdict and the ratio line need both.
 */
#include "relay_report.h"

#include <cstdio>
#include <sstream>

namespace tablelink::bench {

namespace {

// Rounds to the nearest microsecond: 1499 ns gives 1 and 1500 ns gives 2.
std::string us(std::int64_t ns) {
    return std::to_string((ns + 500) / 1000);
}

std::string fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

// Yields nine cells without the outer bars. The caller adds case, relay and target to fill the
// twelve columns of the header, so a new column has to be added here, in the header and in the
// ratio line together.
std::string cells(const CaseResult& r) {
    std::ostringstream out;
    out << r.sent << " | " << fixed(r.deliveriesPerSecond(), 0) << " | "
        << us(r.latency.quantileNs(0.5)) << " | " << us(r.latency.quantileNs(0.99)) << " | "
        << us(r.latency.maxNs()) << " | " << r.lost()
        << (r.late ? " (late " + std::to_string(r.late) + ")" : "") << " | " << r.outOfOrder
        << " | " << r.echoes << " | " << fixed(r.relayCpuSeconds, 2);
    return out.str();
}

// Paced: p99 within the bound for the size and not above ncat's. Flooding: at least ncat's
// deliveries per second from 50 clients on.
std::string verdict(const CaseRow& row) {
    // The targets compare two relays, so a run with --only gets no judgement.
    if (!row.hasStation || !row.hasNcat)
        return "-";
    const std::int64_t p99 = row.station.latency.quantileNs(0.99);
    const bool lossless = row.station.lost() == 0;
    if (!row.flood) {
        // The bound is 5 ms from 200 clients on and 2 ms below that. With 50 clients a p99 of 1.8
        // ms is within the bound but still fails when ncat reaches 1.5 ms.
        const std::int64_t bound = row.clients >= 200 ? 5'000'000 : 2'000'000;
        const bool ok = lossless && p99 <= bound && p99 <= row.ncat.latency.quantileNs(0.99);
        return ok ? "met" : "NOT met";
    }
    // Small floods have no speed target, so they are judged on loss alone.
    if (row.clients < 50)
        return lossless ? "(none)" : "lost lines";
    const bool ok = lossless && row.station.deliveriesPerSecond() >= row.ncat.deliveriesPerSecond();
    return ok ? "met" : "NOT met";
}

// A missing or zero divisor gives 0, which keeps infinity and NaN out of the table.
double ratio(double a, double b) {
    return b > 0 ? a / b : 0;
}

} // namespace

std::string caseName(const CaseRow& row) {
    return "N=" + std::to_string(row.clients) + " S=" + std::to_string(row.senders) + " " +
           (row.flood ? "flood" : "paced");
}

void printProgress(const std::string& relay, const CaseRow& row, const CaseResult& r) {
    std::fprintf(stderr,
                 "%-20s %-9s sent %-7llu deliv/s %-9.0f p50 %-6s p99 %-6s max %-7s us lost %llu "
                 "late %llu order %llu echo %llu closed %llu cpu %.2fs\n",
                 caseName(row).c_str(), relay.c_str(), (unsigned long long)r.sent,
                 r.deliveriesPerSecond(), us(r.latency.quantileNs(0.5)).c_str(),
                 us(r.latency.quantileNs(0.99)).c_str(), us(r.latency.maxNs()).c_str(),
                 (unsigned long long)r.lost(), (unsigned long long)r.late,
                 (unsigned long long)r.outOfOrder, (unsigned long long)r.echoes,
                 (unsigned long long)r.closed, r.relayCpuSeconds);
}

std::string markdownTable(const std::vector<CaseRow>& rows) {
    std::ostringstream out;
    out << "| case | relay | lines sent | deliveries/s | p50 µs | p99 µs | max µs | lost | "
           "out of order | echoes | relay CPU s | target |\n"
        << "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";
    for (const CaseRow& row : rows) {
        const std::string name = caseName(row);
        if (row.hasStation)
            out << "| " << name << " | tablelink | " << cells(row.station) << " | " << verdict(row)
                << " |\n";
        if (row.hasNcat)
            out << "| " << name << " | ncat | " << cells(row.ncat) << " | |\n";
        if (row.hasStation && row.hasNcat) {
            // Columns where a ratio says nothing stay empty. Above 1 favours the station for
            // deliveries, below 1 favours it for latency and CPU time.
            out << "| " << name << " | ratio | | "
                << fixed(ratio(row.station.deliveriesPerSecond(), row.ncat.deliveriesPerSecond()),
                         2)
                << " | "
                << fixed(ratio(double(row.station.latency.quantileNs(0.5)),
                               double(row.ncat.latency.quantileNs(0.5))),
                         2)
                << " | "
                << fixed(ratio(double(row.station.latency.quantileNs(0.99)),
                               double(row.ncat.latency.quantileNs(0.99))),
                         2)
                << " | "
                << fixed(
                       ratio(double(row.station.latency.maxNs()), double(row.ncat.latency.maxNs())),
                       2)
                << " | | | | "
                << fixed(ratio(row.station.relayCpuSeconds, row.ncat.relayCpuSeconds), 2)
                << " | |\n";
        }
    }
    out << "\n| clients | tablelink join s | ncat connect s |\n|---:|---:|---:|\n";
    // main() appends the rows of one client count next to each other, so comparing with the
    // previous count is enough to skip the repeats. The start value -1 matches no real count.
    int last = -1;
    for (const CaseRow& row : rows) {
        if (row.clients == last)
            continue;
        last = row.clients;
        out << "| " << row.clients << " | " << fixed(row.stationJoin, 2) << " | "
            << fixed(row.ncatJoin, 3) << " |\n";
    }
    return out.str();
}

} // namespace tablelink::bench
