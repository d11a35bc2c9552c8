/*
 * Turns each accepted descriptor into a socket, encrypted when a TLS configuration is set, and
 * queues it for the endpoint; a descriptor Qt cannot adopt is dropped unannounced.
 */
#include "web/web_listener.h"

#include <QSslSocket>

namespace tablelink {

void WebListener::incomingConnection(qintptr descriptor) {
    QTcpSocket* socket = m_tls ? new QSslSocket(this) : new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        tls->setSslConfiguration(*m_tls);
        tls->startServerEncryption();
    }
    // QTcpServer tells newConnection itself once this returns.
    addPendingConnection(socket);
}

} // namespace tablelink
