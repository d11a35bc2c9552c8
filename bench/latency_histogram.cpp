/*
 * Counts latencies in fixed buckets, so memory stays constant however many samples arrive, and
 * quantiles come from a walk over the counts. bucketOf and upperNs must stay inverse to each
 * other.
 */
#include "latency_histogram.h"

#include <algorithm>
#include <cmath>

namespace tablelink::bench {

LatencyHistogram::LatencyHistogram() : m_buckets(Buckets + 1, 0) {}

std::size_t LatencyHistogram::bucketOf(std::int64_t ns) {
    const std::int64_t us = std::max<std::int64_t>(ns, 0) / 1000;
    // 250,700 µs lands in bucket 100,000 + 150 = 100,150, whose upper edge is 251 ms.
    const std::int64_t bucket = us < FineUs ? us : FineUs + (us - FineUs) / 1000;
    return static_cast<std::size_t>(std::min<std::int64_t>(bucket, Buckets));
}

std::int64_t LatencyHistogram::upperNs(std::size_t bucket) {
    const auto b = static_cast<std::int64_t>(bucket);
    return b < FineUs ? (b + 1) * 1000 : (FineUs + (b - FineUs + 1) * 1000) * 1000;
}

void LatencyHistogram::add(std::int64_t ns) {
    ++m_buckets[bucketOf(ns)];
    ++m_count;
    m_max = std::max(m_max, ns);
}

void LatencyHistogram::merge(const LatencyHistogram& other) {
    for (std::size_t i = 0; i <= Buckets; ++i)
        m_buckets[i] += other.m_buckets[i];
    m_count += other.m_count;
    m_max = std::max(m_max, other.m_max);
}

std::int64_t LatencyHistogram::quantileNs(double fraction) const {
    if (m_count == 0)
        return 0;
    const auto rank = static_cast<std::uint64_t>(std::ceil(fraction * double(m_count)));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i <= Buckets; ++i) {
        seen += m_buckets[i];
        // Five samples at fraction 0.5 give rank 3; fraction 0 is raised to rank 1. Capping at
        // m_max keeps a lone 1500 ns sample from being reported as 2000.
        if (seen >= std::max<std::uint64_t>(rank, 1))
            return i == Buckets ? m_max : std::min(upperNs(i), m_max);
    }
    return m_max;
}

} // namespace tablelink::bench
