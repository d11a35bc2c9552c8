/*
 * Sets the names that Qt builds the data folder from; nameApplication() must run before
 * defaultLogFolder(), or the path follows other names.
 */
#include "qtnet/log_folder.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace tablelink {

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("tablelink"));
    QCoreApplication::setOrganizationName(QString());
}

std::string defaultLogFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return (data + QStringLiteral("/logs")).toStdString();
}

} // namespace tablelink
