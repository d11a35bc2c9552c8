// Serving on IPv6 and IPv4 at once, or on the one address `--listen` gives, over loopback.
#include "net_test_support.h"

#include "qtnet/listen_address.h"
#include "qtnet/reachable_addresses.h"

#include <gtest/gtest.h>

namespace tablelink::test {
namespace {

using Names = std::vector<std::string>;

// Stations join one server at 127.0.0.1 and at ::1, one after the other.
TEST(DualStack, StationsJoinOneServerAtIpv4AndIpv6Loopback) {
    TestStation gm;
    gm.station().setOwnUserName("GM");
    gm.station().openServer(0);
    ASSERT_EQ(gm.state().mode(), StationMode::Server);
    const quint16 port = gm.serverSocket().localPort();
    const bool ipv6 = hasIpv6Loopback();
    EXPECT_EQ(gm.station().serverListened(), (ListenedAddresses{true, ipv6, {}}));

    const auto join = [&](StationThread& client, const char* name, const char* address) {
        client.with([&](TestStation& s) {
            s.station().setOwnUserName(name);
            s.station().openClient(address, port);
        });
    };
    StationThread alice;
    join(alice, "Alice", "127.0.0.1");
    ASSERT_TRUE(waitUntil([&] { return alice.users() == Names{"GM", "Alice"}; }));
    if (!ipv6)
        GTEST_SKIP() << "no IPv6 loopback: IPv4 alone was tried";
    StationThread bob;
    join(bob, "Bob", "::1");
    ASSERT_TRUE(waitUntil([&] { return bob.users() == Names{"GM", "Alice", "Bob"}; }));
    bob.with([](TestStation& s) { s.station().sendChatLine("over IPv6"); });
    EXPECT_TRUE(waitUntil([&] { return holds(alice.chatLog(), "Bob : over IPv6"); }));
}

struct ListenCase {
    const char* listen;
    ListenedAddresses listened;
    bool ipv4; // 127.0.0.1 connects
    bool ipv6; // ::1 connects
};

// The restriction holds for the family it leaves out: a refusal over loopback comes at once.
TEST(DualStack, ListenRestrictsTheServerToOneAddressOrFamily) {
    const ListenCase cases[] = {
        {"127.0.0.1", {true, false, "127.0.0.1"}, true, false},
        {"::ffff:127.0.0.1", {true, false, "127.0.0.1"}, true, false},
        {"0.0.0.0", {true, false, {}}, true, false},
        {"::1", {false, true, "::1"}, false, true},
        {"[::1]", {false, true, "::1"}, false, true},
        {"::", {false, true, {}}, false, true},
    };
    const bool ipv6 = hasIpv6Loopback();
    for (const ListenCase& c : cases) {
        SCOPED_TRACE(c.listen);
        if (c.listened.ipv6 && !ipv6)
            continue;
        TestStation gm;
        gm.serverSocket().setListenAddress(listenAddressFromText(c.listen));
        gm.station().openServer(0);
        ASSERT_EQ(gm.state().mode(), StationMode::Server)
            << testing::PrintToString(gm.alerts().errors);
        const quint16 port = gm.serverSocket().localPort();
        EXPECT_EQ(gm.station().serverListened(), c.listened);
        EXPECT_EQ(connectsTo("127.0.0.1", port), c.ipv4);
        if (ipv6) {
            EXPECT_EQ(connectsTo("::1", port), c.ipv6);
        }
    }
    if (!ipv6)
        GTEST_SKIP() << "no IPv6 loopback: the IPv4 cases alone were tried";
}

TEST(DualStack, ListenAddressTakesLiteralsOnly) {
    for (const char* text : {"", "localhost", "127.0.0.256", "1::2::3", "[::1", "::1]", "[]"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(listenAddressFromText(text));
    }
}

// GCC 12 at -O3 takes the table's strings for uninitialised on the path that would unwind a
// throw while the table is built.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The port panel's tool tip: where others reach the server, by what it listens on.
TEST(ReachableAddresses, ListTheAddressesOfTheFamiliesTakenNetworkFirst) {
    const QList<QHostAddress> local = {QHostAddress("127.0.0.1"),    QHostAddress("::1"),
                                       QHostAddress("192.168.1.20"), QHostAddress("fd00::2"),
                                       QHostAddress("fe80::1%eth0"), QHostAddress("10.0.0.5")};
    struct Case {
        ListenedAddresses listened;
        QStringList shown;
    };
    const Case cases[] = {
        {{true, true, {}}, {"192.168.1.20", "10.0.0.5", "fd00::2", "127.0.0.1", "::1"}},
        {{true, false, {}}, {"192.168.1.20", "10.0.0.5", "127.0.0.1"}},
        {{false, true, {}}, {"fd00::2", "::1"}},
        {{false, true, "::1"}, {"::1"}},
        {{true, false, "192.168.1.20"}, {"192.168.1.20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.join(' ').toStdString());
        EXPECT_EQ(reachableAddresses(c.listened, local), c.shown);
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace
} // namespace tablelink::test
