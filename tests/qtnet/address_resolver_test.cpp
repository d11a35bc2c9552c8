// The address field's forms: numeric without a lookup, names looked up, failures reported, and
// only the latest request heard. Names are answered by a lookup of the test's own, so that no
// test depends on a hosts file (a minimal root has none) or asks a name server; only the
// lifetime test runs the system's lookup, and either outcome serves it.
#include "qtnet/address_resolver.h"

#include <QSignalSpy>
#include <QTest>

#include "doubles/local_host_lookup.h"

#include <gtest/gtest.h>

#include <memory>

namespace tablelink {
namespace {

constexpr int kWaitMs = 20000;

using fakes::localHostLookup;

struct Resolver : ::testing::Test {
    AddressResolver resolver{localHostLookup};
    QSignalSpy resolved{&resolver, &AddressResolver::resolved};
    QSignalSpy failed{&resolver, &AddressResolver::failed};

    int outcomes() const { return static_cast<int>(resolved.count() + failed.count()); }
    bool waitForOutcomes(int count) {
        return QTest::qWaitFor([&] { return outcomes() >= count; }, kWaitMs);
    }
    QHostAddress lastResolved() const { return resolved.last().at(0).value<QHostAddress>(); }
};

struct Form {
    const char* text;
    const char* address; // nullptr: the attempt fails
};

TEST_F(Resolver, EachFormOfTheAddressFieldReportsOnceFromTheEventLoop) {
    const Form forms[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"127.1", "127.0.0.1"}, // inet_aton's shorter forms, as before
        {"0x7f.0.0.1", "127.0.0.1"},
        {"2130706433", "127.0.0.1"},
        {"::1", "::1"},
        {"[::1]", "::1"},
        {"::ffff:127.0.0.1", "::ffff:127.0.0.1"},
        {"localhost", "127.0.0.1"}, // IPv4 first
        {"", nullptr},
        {"nohost.invalid", nullptr},
        {"192.168.1.300", nullptr},
        {"[localhost]", nullptr},
        {"[::1", nullptr},
        {"1::2::3", nullptr},
        {"local host", nullptr},
    };
    for (const Form& form : forms) {
        resolved.clear();
        failed.clear();
        resolver.resolve(form.text);
        EXPECT_EQ(outcomes(), 0) << form.text;
        EXPECT_TRUE(resolver.isResolving()) << form.text;
        ASSERT_TRUE(waitForOutcomes(1)) << form.text;
        EXPECT_FALSE(resolver.isResolving()) << form.text;
        if (form.address) {
            ASSERT_EQ(resolved.count(), 1) << form.text;
            EXPECT_EQ(lastResolved(), QHostAddress(QString::fromLatin1(form.address))) << form.text;
        } else {
            EXPECT_EQ(failed.count(), 1) << form.text;
        }
    }
}

TEST(AddressResolverNumeric, TakesWhatInetAtonTakesAndIpv6LiteralsOnly) {
    const Form forms[] = {
        {"10.0.0.1", "10.0.0.1"}, {"255.255.255.255", "255.255.255.255"},
        {"10.1 ", "10.0.0.1"},    {"fe80::1%lo", "fe80::1%lo"},
        {"localhost", nullptr},   {"", nullptr},
        {"1.2.3.4.5", nullptr},   {"[]", nullptr},
    };
    for (const Form& form : forms) {
        const std::optional<QHostAddress> address = AddressResolver::numericAddress(form.text);
        if (form.address)
            EXPECT_EQ(address, QHostAddress(QString::fromLatin1(form.address))) << form.text;
        else
            EXPECT_EQ(address, std::nullopt) << form.text;
    }
    EXPECT_EQ(AddressResolver::numericAddress(std::string("127.0.0.1\0.5", 12)), std::nullopt);
}

// Asking twice for one name: Qt holds the second lookup until the first is answered, so once the
// second has reported, the first could have reported too.
TEST_F(Resolver, ANewRequestSilencesThePendingOne) {
    resolver.resolve("nohost.invalid");
    resolver.resolve("nohost.invalid");
    ASSERT_TRUE(waitForOutcomes(1));
    resolver.resolve("localhost");
    resolver.abandon();
    EXPECT_FALSE(resolver.isResolving());
    resolver.resolve("localhost");
    ASSERT_TRUE(waitForOutcomes(2));
    resolver.resolve("127.0.0.2");
    resolver.resolve("127.0.0.3");
    ASSERT_TRUE(waitForOutcomes(3));
    QTest::qWait(0); // the sentinel's report is out; a stray one queued behind it would be too
    EXPECT_EQ(failed.count(), 1);
    ASSERT_EQ(resolved.count(), 2);
    EXPECT_EQ(lastResolved(), QHostAddress(QStringLiteral("127.0.0.3")));
}

TEST(AddressResolverLifetime, DestroyedDuringALookupReportsNothing) {
    auto doomed = std::make_unique<AddressResolver>();
    bool reported = false;
    QObject::connect(doomed.get(), &AddressResolver::resolved, [&] { reported = true; });
    QObject::connect(doomed.get(), &AddressResolver::failed, [&] { reported = true; });
    doomed->resolve("localhost");
    doomed.reset();
    AddressResolver sentinel;
    QSignalSpy resolved(&sentinel, &AddressResolver::resolved);
    QSignalSpy failed(&sentinel, &AddressResolver::failed);
    sentinel.resolve("localhost");
    EXPECT_TRUE(QTest::qWaitFor([&] { return resolved.count() + failed.count() > 0; }, kWaitMs));
    EXPECT_FALSE(reported);
}

} // namespace
} // namespace tablelink
