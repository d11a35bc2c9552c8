#pragma once
// Latencies in 1 µs buckets up to 100 ms, then 1 ms buckets up to 60 s (beyond: one overflow
// bucket), with the exact maximum.

#include <cstdint>
#include <vector>

namespace tablelink::bench {

class LatencyHistogram {
public:
    LatencyHistogram();
    void add(std::int64_t ns);
    void merge(const LatencyHistogram& other);
    std::uint64_t count() const { return m_count; }
    std::int64_t maxNs() const { return m_max; }
    // The latency below which `fraction` of the samples lie, in ns (bucket upper bound).
    std::int64_t quantileNs(double fraction) const;

private:
    static constexpr std::int64_t FineUs = 100'000;
    static constexpr std::size_t Buckets = FineUs + 60'000 - 100;
    static std::size_t bucketOf(std::int64_t ns);
    static std::int64_t upperNs(std::size_t bucket);
    std::vector<std::uint32_t> m_buckets;
    std::uint64_t m_count = 0;
    std::int64_t m_max = 0;
};

} // namespace tablelink::bench
