// Tablelink stations know each other: a client says hello only to a server that wrote a message
// in the closed form, and the server answers only a seat that said hello.
#include "core/wire/closed_message.h"
#include "core/wire/comma_text.h"
#include "core/wire/tablelink_message.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;

bool saysTablelink(const std::string& bytes) {
    return bytes.find("Tablelink") != std::string::npos;
}

class TablelinkHello : public testing::Test, protected fakes::StationRig {};

TEST_F(TablelinkHello, AClientSaysHelloOnlyOnceItsServerWroteTheClosedForm) {
    station.setOwnUserName("Alice");
    station.openClient("127.0.0.1", 2000);
    client.raiseConnect();
    // An unmodified server: its messages end in a quote or a plain row, never in a line feed.
    client.deliver(R"(UserList,"GM,Alice")");
    client.deliver("GMUser,0");
    client.deliver(R"(Message,"GM : hi")");
    EXPECT_EQ(client.writes(), Rows{encodeClosedMessage("AddUser", "Alice")});
    EXPECT_FALSE(station.serverIsTablelink());

    // A tablelink server: one hello, however many messages follow.
    client.deliver(encodeClosedMessage("Message", "GM : again"));
    client.deliver(encodeClosedMessage("Message", "GM : and again"));
    ASSERT_EQ(client.writes().size(), 2u);
    const Rows rows = decodeCommaText(client.writes()[1]);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "Tablelink");
    const auto hello = decodeTablelinkMessage(rows[1]);
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->verb, "hello");
    EXPECT_EQ(hello->field(0), "1");
    EXPECT_FALSE(station.serverIsTablelink()) << "not before its answer";

    client.deliver(encodeTablelinkMessage("hello", {"1", "future-feature"}));
    EXPECT_TRUE(station.serverIsTablelink());
    // What it answered is no chat line, and a verb it does not know is dropped, never shown.
    client.deliver(encodeTablelinkMessage("a-verb-of-tomorrow", {"x"}));
    const Rows log = state().chatLog();
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), saysTablelink)) << log.back();

    // A new connection starts knowing nothing of its server.
    client.raiseDisconnect();
    EXPECT_FALSE(station.serverIsTablelink());
}

TEST_F(TablelinkHello, TheServerAnswersOnlyASeatThatSaidHello) {
    station.setOwnUserName("GM");
    station.openServer(2000);
    fakes::FakeConnection& plain = join("7", "Bob");
    fakes::FakeConnection& ours = join("8", "Alice");
    server.deliver(ours, encodeTablelinkMessage("hello", {"1", "future-feature"}));
    server.deliver(ours, encodeTablelinkMessage("hello", {"1"})); // once is enough
    server.deliver(plain, encodeClosedMessage("Message", "Bob : hi"));

    EXPECT_FALSE(station.isTablelinkSeat(plain.seat()));
    EXPECT_TRUE(station.isTablelinkSeat(ours.seat()));
    EXPECT_TRUE(std::none_of(plain.writes().begin(), plain.writes().end(), saysTablelink));
    const auto answers = std::count_if(ours.writes().begin(), ours.writes().end(), saysTablelink);
    EXPECT_EQ(answers, 1);
    // The hello is no chat line at the server either, and nobody else hears of it.
    EXPECT_EQ(state().chatLog(), Rows{"Bob : hi"});
}

} // namespace
} // namespace tablelink
