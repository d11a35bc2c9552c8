#pragma once
// The address field's text as a host address for the client socket. Anything inet_aton takes (the
// dotted IPv4 forms, as before) and an IPv6 literal, bare or in brackets, are converted
// numerically; anything else is a host name, looked up without blocking. An outcome is reported
// from the event loop, never inside resolve(), and only for the latest request.

#include <QHostAddress>
#include <QHostInfo>
#include <QObject>

#include <functional>
#include <optional>
#include <string>

namespace tablelink {

class AddressResolver : public QObject {
    Q_OBJECT
public:
    // Looks `name` up and answers `done` from the event loop, `context` alive; the system's
    // lookup unless a test gives its own, so that no test asks a name server.
    using HostLookup = std::function<void(const QString& name, QObject* context,
                                          std::function<void(const QHostInfo&)> done)>;
    static HostLookup systemLookup();

    explicit AddressResolver(QObject* parent = nullptr);
    explicit AddressResolver(HostLookup lookup, QObject* parent = nullptr);
    ~AddressResolver() override;

    // The numeric forms only; nothing for a name or an empty text.
    static std::optional<QHostAddress> numericAddress(const std::string& text);

    // `text` is UTF-8. Abandons the request before it.
    void resolve(const std::string& text);
    // The pending request, if any, reports nothing.
    void abandon();
    bool isResolving() const { return m_pending; }

signals:
    // A name's first IPv4 address, else its first IPv6 address.
    void resolved(const QHostAddress& address);
    // Empty, not a name, or a name with no address.
    void failed();

private:
    void report(int request, const std::optional<QHostAddress>& address);

    HostLookup m_lookup;
    int m_request = 0;
    bool m_pending = false;
};

} // namespace tablelink
