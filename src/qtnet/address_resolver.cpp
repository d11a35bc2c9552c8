#include "qtnet/address_resolver.h"

#include <QHostInfo>
#include <QPointer>

#include <arpa/inet.h>

#include <algorithm>

namespace tablelink {

namespace {

std::optional<QHostAddress> preferredAddress(const QHostInfo& info) {
    if (info.error() != QHostInfo::NoError)
        return std::nullopt;
    const QList<QHostAddress> addresses = info.addresses();
    for (QAbstractSocket::NetworkLayerProtocol protocol :
         {QAbstractSocket::IPv4Protocol, QAbstractSocket::IPv6Protocol}) {
        const auto found =
            std::find_if(addresses.begin(), addresses.end(),
                         [&](const QHostAddress& a) { return a.protocol() == protocol; });
        if (found != addresses.end())
            return *found;
    }
    return std::nullopt;
}

// What cannot be a host name is a mistyped address, not a name to ask a name server about: one
// with the brackets, colons or zone of an IPv6 literal, or whose last label is all digits
// ("192.168.1.300").
bool mayBeHostName(std::string_view text) {
    if (text.find_first_of("[]:% /\t") != std::string_view::npos)
        return false;
    if (text.ends_with('.'))
        text.remove_suffix(1); // the root of a fully qualified name
    const std::string_view last = text.substr(text.find_last_of('.') + 1);
    return !last.empty() &&
           !std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

AddressResolver::HostLookup AddressResolver::systemLookup() {
    return [](const QString& name, QObject* context, std::function<void(const QHostInfo&)> done) {
        QHostInfo::lookupHost(name, context, std::move(done));
    };
}

AddressResolver::AddressResolver(QObject* parent) : AddressResolver(systemLookup(), parent) {}

AddressResolver::AddressResolver(HostLookup lookup, QObject* parent)
    : QObject(parent), m_lookup(std::move(lookup)) {}

AddressResolver::~AddressResolver() {
    abandon();
}

std::optional<QHostAddress> AddressResolver::numericAddress(const std::string& text) {
    // inet_aton would read only up to a NUL.
    if (text.empty() || text.find('\0') != std::string::npos)
        return std::nullopt;
    // inet_aton is inet_addr's conversion without its ambiguity at 255.255.255.255.
    in_addr numeric{};
    if (::inet_aton(text.c_str(), &numeric) != 0)
        return QHostAddress(ntohl(numeric.s_addr));
    QString literal = QString::fromStdString(text);
    if (literal.size() > 2 && literal.startsWith(QLatin1Char('[')) &&
        literal.endsWith(QLatin1Char(']')))
        literal = literal.sliced(1, literal.size() - 2);
    QHostAddress address;
    if (address.setAddress(literal) && address.protocol() == QAbstractSocket::IPv6Protocol)
        return address;
    return std::nullopt;
}

void AddressResolver::resolve(const std::string& text) {
    abandon();
    const int request = ++m_request;
    m_pending = true;
    const std::optional<QHostAddress> numeric = numericAddress(text);
    if (numeric || text.empty() || !mayBeHostName(text)) {
        QMetaObject::invokeMethod(
            this, [this, request, numeric] { report(request, numeric); }, Qt::QueuedConnection);
        return;
    }
    // Qt 6.4 leaks the callback of a lookup whose context object goes first, so the context is
    // the lookup's own and ends with its answer. Qt posts even a cached answer to the event loop.
    auto* lookup = new QObject;
    m_lookup(QString::fromStdString(text), lookup,
             [self = QPointer(this), request, lookup](const QHostInfo& info) {
                 lookup->deleteLater();
                 if (self)
                     self->report(request, preferredAddress(info));
             });
}

// The lookup itself runs on: one that has started cannot be stopped, and Qt 6.4 leaks the
// callback of one aborted before it starts. Its request number keeps it quiet.
void AddressResolver::abandon() {
    if (!m_pending)
        return;
    m_pending = false;
    ++m_request;
}

void AddressResolver::report(int request, const std::optional<QHostAddress>& address) {
    if (request != m_request || !m_pending)
        return;
    m_pending = false;
    if (address)
        emit resolved(*address);
    else
        emit failed();
}

} // namespace tablelink
