#pragma once
// The wrong proofs of a password from each address (addressKey: an IPv6 /64 as one): at most
// MaxWrong within Window, after which the address may not try until the oldest of them is past
// the window. A right proof costs nothing, so that players behind one router join as they like.

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace tablelink {

class ProofTries {
public:
    static constexpr std::size_t MaxWrong = 5;
    static constexpr std::chrono::milliseconds Window{60'000};

    // None when `address` may try at `now`; else how long it waits first.
    std::optional<std::chrono::milliseconds> waitFor(const std::string& address,
                                                     std::chrono::milliseconds now);
    void wrong(const std::string& address, std::chrono::milliseconds now);
    void clear() { m_wrong.clear(); }

private:
    // Every address's wrong tries still inside the window, so that the map stays as small as
    // the last minute's tries.
    void forgetPast(std::chrono::milliseconds now);

    std::map<std::string, std::deque<std::chrono::milliseconds>> m_wrong;
};

} // namespace tablelink
