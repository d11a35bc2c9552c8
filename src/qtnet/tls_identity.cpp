/*
 * Keeps a server's key and self-signed certificate as two PEM files and builds the TLS settings
 * for both ends. loadOrMakeTlsIdentity makes and writes the pair when either file is missing, then
 * reads both back, so new and old identities pass the same check. Failures on that path end in
 * fail, which throws StationError.
 */
#include "qtnet/tls_identity.h"

#include "core/base/station_error.h"

#include <QDir>
#include <QFile>
#include <QSslSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace tablelink {

namespace {

// In seconds: 630,720,000, which also fits a 32-bit long.
constexpr long kValidSeconds = 20L * 365 * 24 * 60 * 60;

// The free function is a template argument, so the deleter holds no state.
template <typename T, void (*Free)(T*)> struct Freer {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using CertificatePtr = std::unique_ptr<X509, Freer<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;

[[noreturn]] void fail(const QString& what) {
    throw StationError(("TLS の証明書を用意できませんでした: " + what).toStdString());
}

// Copies the bytes, since the data pointer refers to memory the BIO owns and frees.
QByteArray bioBytes(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

// An EC P-256 key and a certificate for it signed by itself, both as PEM.
std::pair<QByteArray, QByteArray> makeIdentity() {
    KeyPtr key(EVP_EC_gen("P-256"));
    CertificatePtr certificate(X509_new());
    if (!key || !certificate)
        fail(QStringLiteral("鍵を作れません"));
    unsigned char serial[8];
    if (RAND_bytes(serial, sizeof serial) != 1)
        fail(QStringLiteral("乱数を得られません"));
    // The loop below puts this byte highest, so clearing its top bit keeps the number under 2^63:
    // FF becomes 7F.
    serial[0] &= 0x7F; // a positive serial number
    std::uint64_t number = 0;
    for (unsigned char byte : serial)
        number = (number << 8) | byte;
    // The field counts from zero, so 2 means X.509 version 3.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate.get()), number);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValidSeconds);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("tablelink"), -1, -1, 0);
    // An issuer equal to the subject marks the certificate as self-signed. The name must be
    // complete by now, and signing comes last because the signature covers all the fields set
    // above.
    X509_set_issuer_name(certificate.get(), name);
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0)
        fail(QStringLiteral("証明書に署名できません"));
    BioPtr keyPem(BIO_new(BIO_s_mem()));
    BioPtr certificatePem(BIO_new(BIO_s_mem()));
    // The null cipher writes the key unencrypted, so reading it back needs no passphrase; the
    // file's mode is what restricts it.
    if (!keyPem || !certificatePem ||
        PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1 ||
        PEM_write_bio_X509(certificatePem.get(), certificate.get()) != 1)
        fail(QStringLiteral("PEM に書けません"));
    return {bioBytes(keyPem.get()), bioBytes(certificatePem.get())};
}

// Made with the user's permissions alone from the start, never widened.
void writePrivateFile(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    // The mode here applies only to a file being created; fchmod sets it on one that already
    // existed, before any byte is written.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(path);
    ::fchmod(fd, 0600);
    const bool written = ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) ==
                         static_cast<ssize_t>(bytes.size());
    // close stands first in the condition so that the descriptor is released even after a failed
    // or short write.
    if (::close(fd) != 0 || !written)
        fail(path);
}

// An unreadable file gives empty bytes, which parse to a null certificate or key and are caught by
// the caller's check.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

TlsIdentity loadOrMakeTlsIdentity(const QString& folder) {
    const QString keyPath = folder + QStringLiteral("/tls-key.pem");
    const QString certificatePath = folder + QStringLiteral("/tls-certificate.pem");
    // One missing file replaces both, because the certificate holds the public half of this very
    // key.
    if (!QFile::exists(keyPath) || !QFile::exists(certificatePath)) {
        if (!QDir().mkpath(folder))
            fail(folder);
        const auto [keyPem, certificatePem] = makeIdentity();
        writePrivateFile(keyPath, keyPem);
        writePrivateFile(certificatePath, certificatePem);
    }
    TlsIdentity identity{QSslCertificate(readFile(certificatePath), QSsl::Pem),
                         QSslKey(readFile(keyPath), QSsl::Ec, QSsl::Pem)};
    if (identity.certificate.isNull() || identity.key.isNull())
        fail(keyPath + QStringLiteral(" / ") + certificatePath);
    return identity;
}

QSslConfiguration serverTlsConfiguration(const TlsIdentity& identity) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.certificate);
    configuration.setPrivateKey(identity.key);
    // Clients are not asked for a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

QSslConfiguration clientTlsConfiguration() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Asks for the server's certificate but lets the handshake go on when it does not verify, as a
    // self-signed one will not.
    configuration.setPeerVerifyMode(QSslSocket::QueryPeer);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

// 32 digest bytes give 64 hex digits and 31 colons, 95 characters.
QString certificateFingerprint(const QSslCertificate& certificate) {
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

} // namespace tablelink
