#pragma once
// The web endpoint's listening socket: plain TCP, or TLS with the serving station's own
// certificate, so that the page and its socket are encrypted exactly when the table is. A TLS
// connection is handed over as soon as it is accepted; what the browser sends is read from it
// once its handshake is done, under the endpoint's deadline like any request.

#include <QSslConfiguration>
#include <QTcpServer>

#include <optional>

namespace tablelink {

class WebListener final : public QTcpServer {
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

    // For the connections accepted after this call; none: plain TCP.
    void setTls(std::optional<QSslConfiguration> configuration) {
        m_tls = std::move(configuration);
    }
    bool usesTls() const { return m_tls.has_value(); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    std::optional<QSslConfiguration> m_tls;
};

} // namespace tablelink
