// Encrypted tables over loopback: what crosses the wire, the fingerprint a client remembers and
// a server whose certificate is not the one remembered.
#include "net_test_support.h"

#include "qtnet/known_servers.h"
#include "qtnet/tls_identity.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tablelink::test {
namespace {

// Passes one connection on to `target` and records every byte it carries either way.
class RecordingProxy {
public:
    // Leaving sin_port at zero lets the kernel pick a free port, which getsockname reads back for
    // port(). The thread starts last, in the body, when the listening socket is ready and the
    // members declared after m_thread, the mutex and the recording, are constructed too.
    explicit RecordingProxy(quint16 target) : m_target(target) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    // The flag goes up before the join, and run() looks at it at least between its 10 ms polls.
    // The listening socket is closed only once the thread can no longer poll it.
    ~RecordingProxy() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    quint16 port() const { return m_port; }
    // Returns a copy taken under the lock, since run() may still be appending on its own thread.
    std::string recorded() const {
        std::lock_guard lock(m_mutex);
        return m_recorded;
    }

private:
    void run() {
        // Polls in short slices instead of blocking in accept, so that a proxy nobody ever
        // connected to can still be destroyed.
        pollfd waiting{m_listen, POLLIN, 0};
        while (!m_stop && ::poll(&waiting, 1, 10) <= 0) {
        }
        if (m_stop)
            return;
        const int client = ::accept(m_listen, nullptr, nullptr);
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_target);
        ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
        std::vector<char> buffer(1 << 16);
        while (!m_stop) {
            // Index 0 is the client and 1 the server, so 1 - i below is the opposite end: what is
            // read from 0 goes out on 1, and the other way round.
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(ends, 2, 10) <= 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                // A hang-up counts as readable too, so that recv gets to report the end of the
                // connection.
                if (!(ends[i].revents & (POLLIN | POLLHUP)))
                    continue;
                const ssize_t n = ::recv(ends[i].fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    // An end or error on one side finishes both: the outer loop stops and the two
                    // sockets are closed, so the other side sees the connection end as well.
                    m_stop = true;
                    break;
                }
                ::send(ends[1 - i].fd, buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL);
                std::lock_guard lock(m_mutex);
                m_recorded.append(buffer.data(), static_cast<std::size_t>(n));
            }
        }
        ::close(client);
        ::close(server);
    }

    quint16 m_target;
    quint16 m_port = 0;
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::string m_recorded;
};

// The server lives on the test thread and the client on its own, each with a temporary folder.
// Members are destroyed in reverse order, so the client goes before the server, and both go before
// the folders their files are in.
class TlsStationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QSslSocket::supportsSsl());
        // TLS is set before openServer, so the table is encrypted from its first connection. The
        // identity is made in the empty folder, and its fingerprint is what the tests compare
        // with.
        gm.serverSocket().setTls(serverTlsConfiguration(loadOrMakeTlsIdentity(serverData.path())));
        gm.station().setOwnUserName("GM");
        gm.station().openServer(0);
        ASSERT_EQ(gm.state().mode(), StationMode::Server);
        fingerprint = gm.serverSocket().certificateFingerprint();
    }

    // A TLS client that remembers fingerprints in the test's own file.
    void joinThrough(quint16 port, const std::string& name = "Alice") {
        client.with([&](TestStation& s) {
            // Built anew from the same path at every join, so a second join knows a server only
            // through what the file holds.
            s.clientSocket().setTls(KnownServers(knownServersPath()));
            s.station().setOwnUserName(name);
            s.station().openClient("127.0.0.1", port);
        });
    }
    QString knownServersPath() const { return clientData.filePath(QStringLiteral("known")); }
    bool clientNoticed(const std::string& text) {
        return waitUntil([&] {
            for (const std::string& line : client.chatLog()) {
                if (line.find(text) != std::string::npos)
                    return true;
            }
            return false;
        });
    }

    QTemporaryDir serverData;
    QTemporaryDir clientData;
    TestStation gm;
    StationThread client;
    std::string fingerprint;
};

TEST_F(TlsStationTest, RecordedSessionShowsNoChatTextAndClientNoticesTheFingerprint) {
    RecordingProxy proxy(gm.serverSocket().localPort());
    joinThrough(proxy.port(), "Alice");
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 2; }));
    // One line in each direction, so the recording covers what the client sends and what the
    // server sends.
    client.with([](TestStation& s) { s.station().sendChatLine("the dragon sleeps at dawn"); });
    gm.station().sendChatLine("秘密の通路は北");
    ASSERT_TRUE(waitUntil([&] {
        return holds(gm.state().chatLog(), "Alice : the dragon sleeps at dawn") &&
               holds(client.chatLog(), "GM : 秘密の通路は北");
    }));
    const std::string wire = proxy.recorded();
    // An empty recording would pass every search below without showing anything.
    EXPECT_FALSE(wire.empty());
    for (const char* plain : {"dragon", "秘密", "Alice", "AddUser", "Message"})
        EXPECT_EQ(wire.find(plain), std::string::npos) << plain;
    EXPECT_TRUE(clientNoticed(fingerprint));
    EXPECT_TRUE(clientNoticed("初めてのサーバー"));
    const auto certificate =
        client.with([](TestStation& s) { return s.clientSocket().serverCertificate(); });
    ASSERT_TRUE(certificate.has_value());
    // The proxy only relays bytes, so the client sees the server's own certificate through it.
    EXPECT_EQ(certificate->fingerprint, fingerprint);
    EXPECT_TRUE(certificate->firstSeen);
}

TEST_F(TlsStationTest, FingerprintIsRememberedForThatServer) {
    const quint16 port = gm.serverSocket().localPort();
    joinThrough(port);
    // Left only once the server has its row: a leave before that would let the server add and
    // drop the row after the wait below, and that row be taken for the second join's.
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 2; }));
    client.with([](TestStation& s) { s.station().leave(); });
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 1; }));
    // A separate KnownServers reads the file here, which shows that the fingerprint was written
    // out and not just held by the client.
    EXPECT_EQ(KnownServers(knownServersPath()).remembered("127.0.0.1", port).toStdString(),
              fingerprint);

    joinThrough(port);
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 2; }));
    const auto certificate =
        client.with([](TestStation& s) { return s.clientSocket().serverCertificate(); });
    ASSERT_TRUE(certificate.has_value());
    EXPECT_FALSE(certificate->firstSeen);
    // The notice says "same as last time", where a first visit says "first-time server".
    EXPECT_TRUE(clientNoticed("前回と同じ"));
}

TEST_F(TlsStationTest, ChangedCertificateIsRefusedWithWhatItMeans) {
    const quint16 port = gm.serverSocket().localPort();
    // As long as a real fingerprint but one repeated letter, so it stands for a different
    // certificate.
    const std::string remembered(fingerprint.size(), 'A');
    {
        // The inner scope closes the file, and so flushes it, before the client reads it.
        QFile file(knownServersPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("127.0.0.1 " + QByteArray::number(port) + " " +
                   QByteArray::fromStdString(remembered) + "\n");
    }
    // With reconnecting switched on, the isReconnecting() check below shows that a refusal starts
    // no retry; with it off, that check would prove nothing.
    client.with([](TestStation& s) { s.station().setReconnect(true); });
    joinThrough(port);
    ASSERT_TRUE(waitUntil(
        [&] { return !client.with([](TestStation& s) { return s.alerts().errors; }).empty(); }));
    const std::string why = client.with([](TestStation& s) { return s.alerts().errors.front(); });
    // The error has to say that the certificate differs from last time and that this may be
    // impersonation, and to show both the remembered and the presented fingerprint for comparison.
    EXPECT_NE(why.find("証明書が前回と違う"), std::string::npos);
    EXPECT_NE(why.find("なりすまし"), std::string::npos);
    EXPECT_NE(why.find(remembered), std::string::npos);
    EXPECT_NE(why.find(fingerprint), std::string::npos);
    EXPECT_EQ(client.mode(), StationMode::None);
    EXPECT_FALSE(client.with([](TestStation& s) { return s.station().isReconnecting(); }));
    // Nothing was sent to the server: it never listed the client.
    EXPECT_EQ(gm.state().userList().size(), 1);
}

// An unmodified station speaks plain TCP: the handshake fails and it never joins.
TEST_F(TlsStationTest, PlainStationCannotJoinAndServerReportsNoError) {
    RawPeer raw(gm.serverSocket().localPort());
    ASSERT_TRUE(raw.connected());
    raw.send("AddUser,\"Mallory\"");
    // Waiting for the close matters: before it, a list of one could just mean that the server had
    // not yet handled the bytes.
    ASSERT_TRUE(waitUntil([&] { return raw.closedByServer(); }));
    EXPECT_EQ(gm.state().userList().size(), 1);
    EXPECT_TRUE(gm.alerts().errors.empty());
}

TEST(TlsIdentityTest, IsMadeOnceWithOwnerOnlyFilesAndKept) {
    QTemporaryDir folder;
    const TlsIdentity first = loadOrMakeTlsIdentity(folder.path());
    const TlsIdentity again = loadOrMakeTlsIdentity(folder.path());
    // A newly made certificate would have another fingerprint, so equality shows that the second
    // call loaded the first one's files.
    EXPECT_EQ(certificateFingerprint(first.certificate), certificateFingerprint(again.certificate));
    for (const char* name : {"tls-key.pem", "tls-certificate.pem"}) {
        // Compared for equality, so one extra bit for group or others fails. Qt reports the
        // owner's rights a second time as the current user's, hence both pairs of flags.
        EXPECT_EQ(QFile::permissions(folder.filePath(QString::fromLatin1(name))),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                      QFileDevice::WriteUser)
            << name;
    }
}

} // namespace
} // namespace tablelink::test
