#include "core/wire/peer_address.h"

#include <gtest/gtest.h>

#include <string>

namespace tablelink {
namespace {

struct AddressCase {
    const char* text;
    const char* key;
    bool loopback;
};

// Each form of one address gives one key, and so does each address of one IPv6 /64, so that a
// limit per address cannot be dodged by how the address is written or by the next address of
// the same network; loopback is told apart in every form.
TEST(PeerAddress, KeysAndLoopbackOfEveryForm) {
    const AddressCase cases[] = {
        {"192.168.1.20", "192.168.1.20", false},
        {"::ffff:192.168.1.20", "192.168.1.20", false},
        {"::FFFF:c0a8:0114", "192.168.1.20", false},
        {"0:0:0:0:0:ffff:192.168.1.20", "192.168.1.20", false},
        {"127.0.0.1", "127.0.0.1", true},
        {"127.255.3.4", "127.255.3.4", true},
        {"::ffff:127.0.0.1", "127.0.0.1", true},
        {"128.0.0.1", "128.0.0.1", false},
        {"::1", "::1", true},
        {"0:0:0:0:0:0:0:1", "::1", true},
        {"[::1]", "::1", true},
        {"::", "::/64", false},
        {"::2", "::/64", false},
        {"fe80::1%eth0", "fe80::1", false},
        {"2001:DB8::8:800:200C:417A", "2001:db8::/64", false},
        {"2001:db8:0:0:ffff::1", "2001:db8::/64", false},
        {"2001:db8:0:1::1", "2001:db8:0:1::/64", false},
        {"fe80::2", "fe80::2", false},
        {"::1:0:0:0", "::/64", false},
        // not an address: kept as it is, never loopback
        {"localhost", "localhost", false},
        {"127.0.0.256", "127.0.0.256", false},
        {"127.0.0", "127.0.0", false},
        {"1::2::3", "1::2::3", false},
        {"1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7:8:9", false},
        {"12345::1", "12345::1", false},
        {"", "", false},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(addressKey(c.text), c.key);
        EXPECT_EQ(isLoopbackAddress(c.text), c.loopback);
    }
}

} // namespace
} // namespace tablelink
