#pragma once
// A name lookup for tests that asks no name server: "localhost" is ::1 and 127.0.0.1, in that
// order, as a hosts file gives it (a minimal root has none); every other name is unknown.
// Answered from the event loop, as the system's lookup is.

#include <QHostAddress>
#include <QHostInfo>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

namespace tablelink::fakes {

inline void localHostLookup(const QString& name, QObject* context,
                            std::function<void(const QHostInfo&)> done) {
    QMetaObject::invokeMethod(
        context,
        [name, done = std::move(done)] {
            QHostInfo info;
            info.setHostName(name);
            if (name == QLatin1String("localhost")) {
                info.setAddresses({QHostAddress(QHostAddress::LocalHostIPv6),
                                   QHostAddress(QHostAddress::LocalHost)});
            } else {
                info.setError(QHostInfo::HostNotFound);
            }
            done(info);
        },
        Qt::QueuedConnection);
}

} // namespace tablelink::fakes
