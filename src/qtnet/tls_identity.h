#pragma once
// The serving station's TLS identity: a self-signed certificate and its key, made once in the
// data folder and kept there for every later table, so that the fingerprint its players
// remember stays the same.

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

namespace tablelink {

struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

// The identity kept in `folder` (tls-key.pem and tls-certificate.pem, readable by the user
// alone), made there first when there is none. Throws StationError when it can be neither read
// nor made.
TlsIdentity loadOrMakeTlsIdentity(const QString& folder);
// What a server socket gives each TLS connection it accepts.
QSslConfiguration serverTlsConfiguration(const TlsIdentity& identity);
// A client's: TLS 1.2 or later, the certificate taken as it is, since it is checked against the
// fingerprint remembered for the server instead of an authority.
QSslConfiguration clientTlsConfiguration();
// The SHA-256 of the certificate as upper-case hex pairs joined by colons.
QString certificateFingerprint(const QSslCertificate& certificate);

} // namespace tablelink
