/*
 * Maps Qt's socket error kinds two ways: to an errno value with the system's text for the error
 * report, and to a coarser cause for the advice. The two mappings are separate switches, so a
 * change to one kind may need making in both.
 */
#include "qtnet/socket_failure.h"

#include <cerrno>
#include <cstring>

namespace tablelink {

namespace {
// Gives the nearest errno for a kind, not the number the system returned: a failed name lookup,
// which sets no errno of its own, becomes EHOSTUNREACH. Unlisted kinds become EIO, so the result
// is never 0.
int errnoOf(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return ECONNREFUSED;
    case QAbstractSocket::RemoteHostClosedError:
        return ECONNRESET;
    case QAbstractSocket::HostNotFoundError:
        return EHOSTUNREACH;
    case QAbstractSocket::SocketAccessError:
        return EACCES;
    case QAbstractSocket::SocketResourceError:
        return ENOBUFS;
    case QAbstractSocket::SocketTimeoutError:
        return ETIMEDOUT;
    case QAbstractSocket::DatagramTooLargeError:
        return EMSGSIZE;
    case QAbstractSocket::NetworkError:
        return ENETDOWN;
    case QAbstractSocket::AddressInUseError:
        return EADDRINUSE;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return EADDRNOTAVAIL;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return EOPNOTSUPP;
    default:
        return EIO;
    }
}
} // namespace

SocketFailure systemFailure(int number, std::string api) {
    return SocketFailure{std::move(api), number, std::strerror(number)};
}

OpeningTrouble::Cause connectFailureCause(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return OpeningTrouble::Cause::Refused;
    case QAbstractSocket::HostNotFoundError:
        return OpeningTrouble::Cause::HostNotFound;
    case QAbstractSocket::SocketTimeoutError:
        return OpeningTrouble::Cause::TimedOut;
    // Coarser than errnoOf: NetworkError, which is ENETDOWN there, is Unreachable here.
    default:
        return OpeningTrouble::Cause::Unreachable;
    }
}

SocketFailure socketFailure(QAbstractSocket::SocketError error, std::string api) {
    return systemFailure(errnoOf(error), std::move(api));
}

} // namespace tablelink
