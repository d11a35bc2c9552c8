#pragma once
// Who may stay connected: at most so many connections, at most so many from one address
// (an IPv6 /64 is one, core/wire/peer_address.h; loopback exempt), each must join within the join
// timeout, and one address joins at most so many times within the join window (loopback too), so
// that join and leave churn cannot hold up everyone's output. The policy decides and tells; the
// server sends the notice and closes the connection.

#include "core/base/seat_id.h"
#include "core/base/timer.h"
#include "core/server/server_limits.h"

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tablelink {

enum class Refusal { None, TableFull, TooManyFromAddress, JoinsTooFast };

class AdmissionPolicy {
public:
    using JoinTimeoutHandler = std::function<void(SeatId seat)>;

    AdmissionPolicy(const ServerLimits& limits, Timer& timer, JoinTimeoutHandler onJoinTimeout);
    ~AdmissionPolicy();
    AdmissionPolicy(const AdmissionPolicy&) = delete;
    AdmissionPolicy& operator=(const AdmissionPolicy&) = delete;

    // A connection just accepted from `address`, as the socket layer writes it. An admitted one
    // counts until left() and is told to onJoinTimeout once if it has not joined in time. A
    // refused one is not counted: the caller sends it the notice and closes it.
    Refusal admit(SeatId seat, std::string_view address);
    // Its AddUser has come: None when it may join, which then counts against its address's
    // joins; JoinsTooFast when its address has joined too often lately. A seat that was not
    // admitted (the policy came after it) may join.
    Refusal join(SeatId seat);
    // An admitted connection has gone; any other seat is ignored.
    void left(SeatId seat);

    std::size_t connectionCount() const { return m_connections.size(); }
    // The admitted connections that count against the limit of `address`: none for loopback.
    std::size_t connectionsFrom(std::string_view address) const;

private:
    struct Admitted {
        std::string addressKey; // empty for loopback, which no address limit counts
        std::string joinKey;    // loopback included
        Timer::Id joinDeadline = 0;
    };

    void joinTimedOut(SeatId seat);
    void forgetOldJoins(std::chrono::milliseconds now);

    ServerLimits m_limits;
    Timer& m_timer;
    JoinTimeoutHandler m_onJoinTimeout;
    std::unordered_map<SeatId, Admitted> m_connections;
    std::unordered_map<std::string, std::size_t> m_perAddress;
    // The times of the joins within the window, per address, oldest first.
    std::unordered_map<std::string, std::deque<std::chrono::milliseconds>> m_joins;
};

} // namespace tablelink
