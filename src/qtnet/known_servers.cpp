/*
 * Checks a server's fingerprint against a text file that is read anew on each call and only ever
 * appended to. check() asks remembered() first and writes a line just when nothing was found, so a
 * changed fingerprint does not replace the known one.
 */
#include "qtnet/known_servers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tablelink {

QString KnownServers::remembered(const QString& host, std::uint16_t port) const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // The space after the port ends the match: a search for port 200 must not find the line of
    // port 2000.
    const QString key = host + QLatin1Char(' ') + QString::number(port) + QLatin1Char(' ');
    QString found;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(key))
            found = line.mid(key.size()).trimmed(); // the latest line wins
    }
    return found;
}

KnownServers::Verdict KnownServers::check(const QString& host, std::uint16_t port,
                                          const QString& fingerprint) {
    const QString known = remembered(host, port);
    if (!known.isEmpty())
        return known == fingerprint ? Verdict::Known : Verdict::Changed;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    if (file.open(QIODevice::Append | QIODevice::Text)) {
        // The permissions are narrowed before the fingerprint is written.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write((host + QLatin1Char(' ') + QString::number(port) + QLatin1Char(' ') +
                    fingerprint + QLatin1Char('\n'))
                       .toUtf8());
    }
    return Verdict::FirstSeen;
}

QString defaultKnownServersPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/known-servers");
}

} // namespace tablelink
