/*
 * Picks one advice text by the cause of a failed opening and fills in the host and port. The texts
 * are looked up on each call, so they follow the translators installed at that moment; without one
 * the English source text is shown. That source text and the context "tablelink::OpeningAdvice"
 * are part of the lookup key, so rewording a text here loses its translation until the translation
 * file is changed too.
 */
#include "qtnet/opening_advice.h"

#include <QCoreApplication>

namespace tablelink {

namespace {

// host:port, an IPv6 address in brackets.
QString endpoint(const OpeningTrouble& trouble) {
    QString host = QString::fromStdString(trouble.host);
    // A colon marks an IPv6 address: "fe80::1" at port 2000 becomes "[fe80::1]:2000", while a host
    // name stays bare.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return host + QLatin1Char(':') + QString::number(trouble.port);
}

} // namespace

QString openingAdvice(const OpeningTrouble& trouble) {
    using Cause = OpeningTrouble::Cause;
    switch (trouble.cause) {
    case Cause::PortInUse: {
        // The next port, or the one below at the top of the range: 2000 suggests 2001, and 65535
        // suggests 65534.
        const int other = trouble.port < 65535 ? trouble.port + 1 : trouble.port - 1;
        // The first arg() fills both places of %1, the second fills %2.
        return QCoreApplication::translate(
                   "tablelink::OpeningAdvice",
                   "Port %1 is in use by another program, perhaps another tablelink. Choose "
                   "another port, such as %2, or end the program that holds it "
                   "(ss -ltnp 'sport = :%1' names it).")
            .arg(trouble.port)
            .arg(other);
    }
    case Cause::PortForbidden:
        return QCoreApplication::translate(
                   "tablelink::OpeningAdvice",
                   "Port %1 is reserved for the system's services. Choose a port from 1024 "
                   "to 65535, such as 2000.")
            .arg(trouble.port);
    case Cause::Refused:
        return QCoreApplication::translate(
                   "tablelink::OpeningAdvice",
                   "%1 answered, but nothing listens on port %2: the server has not been "
                   "started, it serves on another port, or a firewall on its computer refuses "
                   "the connection. Ask the game master for the port and to start serving.")
            .arg(QString::fromStdString(trouble.host))
            .arg(trouble.port);
    case Cause::Unreachable:
    case Cause::TimedOut:
        return QCoreApplication::translate(
                   "tablelink::OpeningAdvice",
                   "%1 cannot be reached: the address may be wrong, a firewall may drop the "
                   "connection, or the server is behind a router that does not forward port "
                   "%2 to it. Check the address with the game master.")
            .arg(endpoint(trouble))
            .arg(trouble.port);
    case Cause::HostNotFound:
        return QCoreApplication::translate(
                   "tablelink::OpeningAdvice",
                   "The host name %1 has no address: check its spelling, or enter the "
                   "server's IP address.")
            .arg(QString::fromStdString(trouble.host));
    }
    // Reached only by a value outside the causes handled above; the advice is then empty.
    return {};
}

} // namespace tablelink
