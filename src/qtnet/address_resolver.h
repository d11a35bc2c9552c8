#pragma once
// The address field's text as a host address for the client socket. Anything inet_aton takes (the
// dotted IPv4 forms, as before) and an IPv6 literal, bare or in brackets, are converted
// numerically; anything else is a host name, looked up without blocking. An outcome is reported
// from the event loop, never inside resolve(), and only for the latest request.

#include <QHostAddress>
#include <QObject>

#include <optional>
#include <string>

namespace tablelink {

class AddressResolver : public QObject {
    Q_OBJECT
public:
    explicit AddressResolver(QObject* parent = nullptr);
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

    int m_request = 0;
    bool m_pending = false;
};

} // namespace tablelink
