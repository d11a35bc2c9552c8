#pragma once
// Qt names socket errors by kind; the error report wants the system's number and description.

#include "core/wire/sockets.h"

#include <QAbstractSocket>

#include <string>

namespace tablelink {

// The failure of `api` with the system error `number` (an errno value).
SocketFailure systemFailure(int number, std::string api);
// The errno value that stands behind a Qt socket error, with its description.
SocketFailure socketFailure(QAbstractSocket::SocketError error, std::string api);
// The cause of a failed connection attempt, for the advice beside its error.
OpeningTrouble::Cause connectFailureCause(QAbstractSocket::SocketError error);

} // namespace tablelink
