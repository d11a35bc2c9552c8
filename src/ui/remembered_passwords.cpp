/*
 * Keeps the passwords in memory and mirrors them in a small text file. The constructor parses the
 * file once, the setters change memory only, and save() writes everything anew, so a change lasts
 * only after a save(). Entries for joined tables sit in a map, and each lookup and store goes
 * through keyOf(), also while the file is read.
 */
#include "ui/remembered_passwords.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tablelink {

namespace {

// One line per table, its fields percent-encoded and parted by single spaces:
//   served TABLE GM
//   joined HOST PORT TABLE GM
// An empty field is an empty string between two spaces.
const QByteArray kServed = QByteArrayLiteral("served");
const QByteArray kJoined = QByteArrayLiteral("joined");

// Percent-encoding leaves no space or line feed in a field, so read() can split on those two
// bytes: "a b" is stored as "a%20b".
QByteArray field(const std::string& text) {
    return QByteArray::fromStdString(text).toPercentEncoding();
}

QByteArray field(const QString& text) {
    return text.toUtf8().toPercentEncoding();
}

std::string text(const QByteArray& field) {
    return QByteArray::fromPercentEncoding(field).toStdString();
}

bool isEmpty(const TablePasswords& passwords) {
    return passwords.table.empty() && passwords.gameMaster.empty();
}

// write() may take fewer bytes than asked, so the loop goes on from the offset reached: if 60 of
// 100 bytes were taken, the next call passes the 40 from offset 60. An interrupted call is
// repeated; a result of 0 counts as failure, which keeps the loop from spinning.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

QString RememberedPasswords::pathBeside(const QString& settingsFile) {
    return QFileInfo(settingsFile).absoluteDir().filePath(QStringLiteral("passwords"));
}

RememberedPasswords::RememberedPasswords(QString path) : m_path(std::move(path)) {
    read();
}

// " Example.ORG " and "example.org" with the same port give one key. Nothing is resolved, so a
// host's name and its numeric address stay separate entries.
RememberedPasswords::Key RememberedPasswords::keyOf(const QString& host, quint16 port) {
    return {host.trimmed().toCaseFolded(), port};
}

void RememberedPasswords::setServed(const TablePasswords& passwords) {
    m_served = passwords;
}

TablePasswords RememberedPasswords::joined(const QString& host, quint16 port) const {
    const auto found = m_joined.find(keyOf(host, port));
    return found != m_joined.end() ? found->second : TablePasswords{};
}

void RememberedPasswords::setJoined(const QString& host, quint16 port,
                                    const TablePasswords& passwords) {
    // An empty pair erases the entry, so the map never holds one without a password; any() relies
    // on this when it only asks whether the map is empty.
    if (isEmpty(passwords))
        m_joined.erase(keyOf(host, port));
    else
        m_joined[keyOf(host, port)] = passwords;
}

void RememberedPasswords::setJoinedTable(const QString& host, quint16 port,
                                         const std::string& password) {
    // The entry is read first so that its game master's password survives the change of the
    // table's password.
    TablePasswords passwords = joined(host, port);
    passwords.table = password;
    setJoined(host, port, passwords);
}

bool RememberedPasswords::any() const {
    return !isEmpty(m_served) || !m_joined.empty();
}

bool RememberedPasswords::forgetAll() {
    m_served = {};
    m_joined.clear();
    // A file that was never there counts as removed.
    return ::unlink(QFile::encodeName(m_path).constData()) == 0 || errno == ENOENT;
}

void RememberedPasswords::read() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // split() keeps empty pieces: "served", two spaces and "x" give three fields with an empty
    // table password. The piece after the last line feed has one field and is skipped, as is a
    // line of another shape, which the next save() then drops.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[0] == kServed) {
            m_served = {text(fields[1]), text(fields[2])};
        } else if (fields.size() == 5 && fields[0] == kJoined) {
            bool ok = false;
            const uint port = fields[2].toUInt(&ok);
            // 65535 is kept and 65536 skips the line. If two lines give the same key, the later
            // one wins.
            if (ok && port <= 0xFFFF)
                setJoined(QString::fromStdString(text(fields[1])), static_cast<quint16>(port),
                          {text(fields[3]), text(fields[4])});
        }
    }
}

bool RememberedPasswords::save() const {
    if (!any())
        return ::unlink(QFile::encodeName(m_path).constData()) == 0 || errno == ENOENT;
    QByteArray bytes;
    if (!isEmpty(m_served))
        bytes += kServed + ' ' + field(m_served.table) + ' ' + field(m_served.gameMaster) + '\n';
    for (const auto& [key, passwords] : m_joined)
        bytes += kJoined + ' ' + field(key.first) + ' ' + QByteArray::number(key.second) + ' ' +
                 field(passwords.table) + ' ' + field(passwords.gameMaster) + '\n';

    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    const QByteArray target = QFile::encodeName(m_path);
    // The staging file lies in the target's own folder because rename() replaces a file atomically
    // only within one file system.
    const QByteArray staging = target + ".new";
    // A stale staging file of an earlier run could have other permissions: it goes first, and the
    // new one must be a file of our own making (O_EXCL), never one followed through a link.
    ::unlink(staging.constData());
    const int fd = ::open(staging.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // The data is synced before the rename, so that the final name does not come to stand for
    // bytes still unwritten after a crash.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // A statement of its own, so that the descriptor is closed even when writing failed.
    const bool closed = ::close(fd) == 0;
    // A failure up to and including the rename leaves the old file as it was and removes the
    // staging file.
    if (!written || !closed || ::rename(staging.constData(), target.constData()) != 0) {
        ::unlink(staging.constData());
        return false;
    }
    return true;
}

} // namespace tablelink
