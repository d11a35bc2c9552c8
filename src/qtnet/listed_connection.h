#pragma once
// A connection the server socket lists, gives a seat and tells the reads and the end of: a TCP
// one, or one of another transport that hands the station the same bytes (a browser's seat).

#include "core/wire/sockets.h"

#include <QByteArray>
#include <QObject>

#include <optional>

namespace tablelink {

class ListedConnection : public QObject, public Connection {
    Q_OBJECT
public:
    using QObject::QObject;

    // Ends the connection at once without telling anything.
    virtual void closeQuietly() = 0;
    // Why the connection ended, when it was not an orderly close, a reset or a cut-off.
    virtual const std::optional<SocketFailure>& failure() const = 0;

signals:
    void received(const QByteArray& bytes);
    // Told once. A failure found inside write() is told later, never in the middle of the
    // handler that was writing.
    void ended();
};

} // namespace tablelink
