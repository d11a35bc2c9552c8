#pragma once
// The certificate fingerprints this station has accepted, one per server address and port, in
// a file of the data folder readable by the user alone: a line "HOST PORT FINGERPRINT" each.
// The first connection to a server remembers its fingerprint; a later one with another is
// refused, since either somebody else answers at that address or its server made a new
// certificate, which only its game master can tell.

#include <QString>

#include <cstdint>

namespace tablelink {

class KnownServers {
public:
    enum class Verdict { FirstSeen, Known, Changed };

    explicit KnownServers(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }
    // The fingerprint remembered for `host` at `port`; empty when there is none.
    QString remembered(const QString& host, std::uint16_t port) const;
    // Compares `fingerprint` with the one remembered, and remembers it when there was none.
    Verdict check(const QString& host, std::uint16_t port, const QString& fingerprint);

private:
    QString m_path;
};

// The file in the station's data folder.
QString defaultKnownServersPath();

} // namespace tablelink
