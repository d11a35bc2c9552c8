#pragma once
// The seams between the station's handlers and the socket layer. The Qt layer implements them
// over QTcpServer/QTcpSocket; tests use fakes that record writes and deliver any bytes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/opening_trouble.h"
#include "core/base/seat_id.h"
#include "core/wire/wire_charset.h"

namespace tablelink {

// The certificate of a server reached over TLS, as its client checked it.
struct ServerCertificate {
    // SHA-256, upper-case hex pairs joined by colons.
    std::string fingerprint;
    // No fingerprint was remembered for that address and port before: the user is to confirm it
    // with the game master by other means.
    bool firstSeen = false;
};

// A failed network call, as the system reported it.
struct SocketFailure {
    std::string api; // "bind", "connect", "send", "recv"
    int number = 0;
    std::string description;
};

// The station's end of the wire, as server or as client: the code page its connections speak.
class WireEnd {
public:
    virtual ~WireEnd() = default;
    // The code page the bytes have on the wire before they are read as UTF-8.
    virtual WireCharset wireCharset() const { return WireCharset::Utf8; }
    // Whether every character of `text` (UTF-8) has a form in that code page: a connection would
    // send '?' for one that has none.
    virtual bool carries(std::string_view /*text*/) const { return true; }
    // The bytes the other side sent for what this station read as `text` (UTF-8): `text` itself
    // over UTF-8; none where this end cannot tell.
    virtual std::optional<std::string> wireBytes(std::string_view text) const {
        if (wireCharset() == WireCharset::Utf8)
            return std::string(text);
        return std::nullopt;
    }
};

// One accepted client connection.
class Connection {
public:
    virtual ~Connection() = default;
    // Its seat, given when it was accepted; stays readable after the connection closed.
    virtual SeatId seat() const = 0;
    virtual bool isOpen() const = 0;
    // Takes the whole message: what the socket cannot send at once is kept and sent later, in
    // order. A closed connection takes nothing.
    virtual void write(std::string_view bytes) = 0;
    // The peer's address as the system gives it (dotted IPv4, IPv6 text).
    virtual std::string peerAddress() const = 0;
    // The code page its bytes had on the wire before they were read as UTF-8.
    virtual WireCharset wireCharset() const { return WireCharset::Utf8; }
    // Ends the connection once what was written has been handed to the system, so that a last
    // notice still reaches the peer. It takes nothing more; its departure is told later, never
    // inside this call.
    virtual void close() = 0;
    // Reads nothing more from the peer for `duration`: what it sends meanwhile waits in the
    // system, which slows the sender down instead of costing the server its reading.
    virtual void holdReading(std::chrono::milliseconds duration) = 0;
    // What the server holds for this connection behind a pause, not written yet. The socket
    // layer counts it with the connection's unsent bytes in what all connections may hold.
    virtual void setHeldBytes(std::size_t /*bytes*/) {}
};

// Events of the server socket, raised on the UI thread one at a time.
class ServerSocketEvents {
public:
    virtual ~ServerSocketEvents() = default;
    virtual void serverListen() = 0;
    // A connection was accepted and is listed now.
    virtual void serverClientAccepted(Connection&) {}
    virtual void serverClientRead(Connection& connection, std::string_view bytes) = 0;
    // Raised while the connection is still listed; it leaves the list afterwards. A failure
    // (reset, failed send or receive) comes with the reason, after the same departure.
    virtual void serverClientDisconnect(Connection& connection) = 0;
    virtual void serverClientFailed(Connection& connection, const SocketFailure& failure) = 0;
    // Raised once the reads that were waiting together have been handled, before the socket
    // layer waits for more: what the handlers held back for one write goes out now.
    virtual void serverReadsHandled() {}
};

// What a listening server socket takes connections on.
struct ListenedAddresses {
    bool ipv4 = true;
    bool ipv6 = false;
    // One local address; empty: every local address of the families above.
    std::string only;
    bool operator==(const ListenedAddresses&) const = default;
};

class ServerSocket : public WireEnd {
public:
    virtual void setEvents(ServerSocketEvents* events) = 0;
    virtual bool isActive() const = 0;
    // Listens at the low 16 bits of `port` (0: the system chooses) and raises serverListen before
    // returning. Throws StationError when listening fails.
    virtual void open(std::int32_t port) = 0;
    // While listening: where.
    virtual ListenedAddresses listened() const { return {}; }
    // Closes every client connection without raising their events, then stops listening.
    virtual void close() = 0;
    virtual std::uint16_t localPort() const = 0;
    // The SHA-256 fingerprint of the certificate it presents when it serves over TLS; empty for
    // plain TCP.
    virtual std::string certificateFingerprint() const { return {}; }
    // Every accepted connection in order of acceptance, also those without a row.
    virtual std::vector<Connection*> connections() const = 0;
    // `text` as its connections' stations read it once it has crossed the wire: over Shift-JIS,
    // '?' for every character the code page has no form for.
    virtual std::string wireReading(std::string_view text) const { return std::string(text); }
};

// Notifications of the client socket, raised on the UI thread one at a time.
class ClientSocketEvents {
public:
    virtual ~ClientSocketEvents() = default;
    virtual void clientConnect() = 0; // raised after the active state is set
    virtual void clientRead(std::string_view bytes) = 0;
    virtual void clientDisconnect() = 0; // raised after the active state is cleared
    // The attempt failed: refused, unreachable, no such host...
    virtual void clientConnectFailed(OpeningTrouble::Cause cause) = 0;
    // A send or receive failed: the connection has been closed, with its disconnect notification.
    virtual void clientFailed(const SocketFailure& failure) = 0;
    // The attempt was ended by this station for a reason its user must read (a server whose
    // certificate is not the one remembered); trying again would end the same way.
    virtual void clientRefused(const std::string& /*why*/) {
        clientConnectFailed(OpeningTrouble::Cause::Refused);
    }
};

class ClientSocket : public WireEnd {
public:
    virtual void setEvents(ClientSocketEvents* events) = 0;
    virtual bool isActive() const = 0;
    // Starts a non-blocking attempt to `address` (an IPv4 or IPv6 literal, or a name that is
    // looked up first) at `port`. A pending earlier attempt is abandoned for good. Throws
    // StationError when the attempt cannot start (no address, a port outside 0 to 65535).
    virtual void open(const std::string& address, std::int32_t port) = 0;
    // Abandons a pending attempt, or closes an active connection, raising clientDisconnect
    // before returning.
    virtual void close() = 0;
    virtual void write(std::string_view bytes) = 0;
    // The server's certificate while connected over TLS.
    virtual std::optional<ServerCertificate> serverCertificate() const { return std::nullopt; }
};

} // namespace tablelink
