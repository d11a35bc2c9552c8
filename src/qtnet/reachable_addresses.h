#pragma once
// Where others can reach a listening server: the addresses of this machine's interfaces that it
// takes connections on, as the window's port panel lists them.

#include "core/wire/sockets.h"

#include <QHostAddress>
#include <QList>
#include <QStringList>

namespace tablelink {

// The network's addresses first, IPv4 before IPv6, loopback last. Link-local IPv6 addresses are
// left out: nobody reaches them without naming an interface of their own.
QStringList reachableAddresses(const ListenedAddresses& listened, const QList<QHostAddress>& local);
// The same of this machine's interfaces.
QStringList reachableAddresses(const ListenedAddresses& listened);

} // namespace tablelink
