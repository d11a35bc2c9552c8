#pragma once
// The passwords the user asked this station to remember, kept apart from the other settings in a
// file of their own that only the user may read: the ones of a table served from here, and per
// host and port those of the tables joined. Nothing is kept unless the user ticked the box.

#include <QString>

#include <map>
#include <utility>

#include "core/base/table_passwords.h"

namespace tablelink {

class RememberedPasswords {
public:
    // The file `passwords` in the folder of the settings file `settingsFile`.
    static QString pathBeside(const QString& settingsFile);

    // Reads `path` if it is there; a missing or unreadable file remembers nothing.
    explicit RememberedPasswords(QString path);

    const QString& path() const { return m_path; }
    // Whether anything is kept, in memory and so in the file.
    bool any() const;

    TablePasswords served() const { return m_served; }
    void setServed(const TablePasswords& passwords);
    // `host` as the user typed it, compared without regard to case.
    TablePasswords joined(const QString& host, quint16 port) const;
    void setJoined(const QString& host, quint16 port, const TablePasswords& passwords);
    void setJoinedTable(const QString& host, quint16 port, const std::string& password);

    // Forgets everything and removes the file. False when the file stays.
    [[nodiscard]] bool forgetAll();
    // Writes the file anew: created readable and writable by the user alone, then renamed over
    // the old one, so that no moment shows a password to others or half a file. An empty list
    // removes the file. False when it could not be written.
    [[nodiscard]] bool save() const;

private:
    using Key = std::pair<QString, quint16>;
    static Key keyOf(const QString& host, quint16 port);
    void read();

    QString m_path;
    TablePasswords m_served;
    std::map<Key, TablePasswords> m_joined;
};

} // namespace tablelink
