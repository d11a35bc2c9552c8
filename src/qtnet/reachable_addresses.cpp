/*
 * Lists the addresses a server can be reached at as display texts. A single listened address is
 * returned as it stands; otherwise the local addresses are filtered by the families taken, ranked
 * and printed. The shorter overload passes in this machine's interface addresses, so the longer
 * one depends on its arguments alone.
 */
#include "qtnet/reachable_addresses.h"

#include <QNetworkInterface>

#include <algorithm>

namespace tablelink {

QStringList reachableAddresses(const ListenedAddresses& listened,
                               const QList<QHostAddress>& local) {
    if (!listened.only.empty())
        return {QString::fromStdString(listened.only)};
    QList<QHostAddress> shown;
    for (const QHostAddress& address : local) {
        const bool v4 = address.protocol() == QAbstractSocket::IPv4Protocol;
        const bool taken = v4 ? listened.ipv4 : listened.ipv6;
        if (taken && !address.isLinkLocal())
            shown << address;
    }
    // The network's before loopback, IPv4 before IPv6; otherwise as the system lists them.
    std::stable_sort(shown.begin(), shown.end(), [](const QHostAddress& a, const QHostAddress& b) {
        const auto rank = [](const QHostAddress& address) {
            return (address.isLoopback() ? 2 : 0) +
                   (address.protocol() == QAbstractSocket::IPv4Protocol ? 0 : 1);
        };
        return rank(a) < rank(b);
    });
    QStringList texts;
    for (QHostAddress address : shown) {
        // Without this, toString would append the scope as "%" and its name.
        address.setScopeId(QString());
        texts << address.toString();
    }
    return texts;
}

QStringList reachableAddresses(const ListenedAddresses& listened) {
    return reachableAddresses(listened, QNetworkInterface::allAddresses());
}

} // namespace tablelink
