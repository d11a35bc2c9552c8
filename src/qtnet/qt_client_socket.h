#pragma once
// The client socket over QTcpSocket, on the thread that creates it. An attempt reports its
// outcome from the event loop, never inside open(); only the latest attempt ever reports.

#include "core/wire/sockets.h"
#include "qtnet/address_resolver.h"
#include "qtnet/deferred_deletion.h"
#include "qtnet/known_servers.h"
#include "qtnet/qt_connection.h"
#include "qtnet/text_encoding.h"

#include <QObject>
#include <QTcpSocket>

#include <optional>

namespace tablelink {

class QtClientSocket : public QObject, public ClientSocket {
    Q_OBJECT
public:
    // `lookup` finds the address of a host name; tests give one that asks no name server.
    explicit QtClientSocket(QObject* parent = nullptr,
                            AddressResolver::HostLookup lookup = AddressResolver::systemLookup());
    ~QtClientSocket() override;

    void setEvents(ClientSocketEvents* events) override { m_events = events; }
    // The code page of the server's bytes, for the connections that open after this call.
    void setWireEncoding(WireCharset encoding) { m_wireEncoding = encoding; }
    WireCharset wireCharset() const override { return m_wireEncoding; }
    bool carries(std::string_view text) const override { return carriesText(text, m_wireEncoding); }
    std::optional<std::string> wireBytes(std::string_view text) const override {
        return WireCodePage(m_wireEncoding).outgoing(text);
    }
    // TLS for the attempts that start after this call, its server's certificate checked against
    // `known`; none: plain TCP.
    void setTls(std::optional<KnownServers> known) { m_known = std::move(known); }
    bool usesTls() const { return m_known.has_value(); }
    std::optional<ServerCertificate> serverCertificate() const override { return m_certificate; }
    bool isActive() const override { return m_connection != nullptr; }
    bool isConnecting() const { return m_attempt != nullptr; }
    // `address` is what the address field takes: a dotted IPv4 text or an IPv6 literal,
    // converted numerically, or a host name, looked up first without blocking. A name that does
    // not resolve ends the attempt as a refused connection does. Throws StationError for a port
    // outside 0..65535.
    void open(const std::string& address, std::int32_t port) override;
    void close() override;
    void write(std::string_view bytes) override;

private:
    void addressFound(const QHostAddress& address);
    void attemptConnected(QTcpSocket* attempt);
    void attemptEncrypted(QTcpSocket* attempt);
    void attemptFailed(QTcpSocket* attempt, OpeningTrouble::Cause cause);
    void abandonAttempt();
    void connectionEnded();
    template <typename F> void raise(F&& event);
    void retire(QObject* object);

    ClientSocketEvents* m_events = nullptr;
    AddressResolver m_resolver;
    quint16 m_attemptPort = 0;
    QString m_attemptHost;
    std::optional<KnownServers> m_known;
    std::optional<ServerCertificate> m_certificate;
    // Waits for its address while the resolver looks the name up.
    QTcpSocket* m_attempt = nullptr;
    QtConnection* m_connection = nullptr;
    DeferredDeletion m_deletion;
    WireCharset m_wireEncoding = WireCharset::Utf8;
};

} // namespace tablelink
