// What a faulty or hostile server writes, in reads and silences of its choosing, and what the
// client makes of it: every message once, whole; no leftover changes the rights or the list.

#include "core/wire/closed_message.h"
#include "core/wire/message_framer.h"
#include "framing_steps.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;
using std::chrono::milliseconds;
using namespace std::string_literals;

using test::closeIt;
using test::read;
using test::Step;
using test::wait;

struct FramingCase {
    const char* name;
    std::vector<Step> steps;
    Rows logged; // chat lines after the fixture's
    int gmIndex = 2;
    bool gmRights = true;
};

const milliseconds kPause{150};
const milliseconds kClosedPeerWait = MessageFramer::ClosedPeerIdleDelay;
const Rows kList = {"GM", "Alice", "Bob", "Carol"};

// Alice, connected, with the list GM, Alice, Bob, Carol, Bob's row as game master and the rights.
class ClientFraming : public testing::TestWithParam<FramingCase>, protected fakes::StationRig {};

TEST_P(ClientFraming, ReadsEachMessageOnceWhole) {
    station.setOwnUserName("Alice");
    station.openClient("127.0.0.1", 2000);
    client.raiseConnect();
    client.deliver(R"(UserList,"GM,Alice,Bob,Carol")");
    client.deliver("GMUser,2");
    client.deliver("GMMode, True");
    for (const Step& step : GetParam().steps) {
        if (step.close)
            client.raiseDisconnect();
        else if (!step.bytes.empty())
            client.deliverAlone(step.bytes);
        else
            timer.advance(step.silence);
    }

    EXPECT_EQ(state().chatLog(), GetParam().logged);
    if (state().mode() == StationMode::Client) {
        EXPECT_EQ(userList(), kList);
        EXPECT_EQ(state().gmIndex(), GetParam().gmIndex);
        EXPECT_EQ(state().gmRights(), GetParam().gmRights);
    }
    EXPECT_TRUE(alerts.errors.empty());
}

const std::string kNext = R"(Message,"Host : next")";

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientFraming,
    testing::Values(
        // A row left before silence: the next message is read whole.
        FramingCase{"LoneRow", {read("Hello"), wait(kPause), read(kNext)}, {"Host : next"}},
        FramingCase{"LoneCommand", {read("GMUser"), wait(kPause), read(kNext)}, {"Host : next"}},
        FramingCase{"LoneEmptyRow",
                    {read(R"("")"), wait(kPause), read(kNext), wait(kPause),
                     read(R"(Message,"Host : after")")},
                    {"Host : next", "Host : after"}},
        FramingCase{"RowAfterAMessage",
                    {read(R"(Message,"Host : a"Foo)"), wait(kPause), read(kNext)},
                    {"Host : a", "Host : next"}},
        FramingCase{"RowAfterAMessageBeforeTheRights",
                    {read(R"(Message,"Host : a"Foo)"), wait(kPause),
                     read(R"(GMMode,"False"GMUser,1)"), wait(kPause)},
                    {"Host : a"},
                    1,
                    false},
        FramingCase{"GameMasterTextTrueReadWithTheNext",
                    {read("GMMode, TrueGMUser,1"), wait(kPause), read(kNext)},
                    {"Host : next"},
                    1,
                    true},
        FramingCase{"GameMasterTextReadWithTheNext",
                    {read("GMMode, FalseGMUser,1"), wait(kPause), read(kNext)},
                    {"Host : next"},
                    1,
                    false},
        // A leftover of a server that has closed its messages, within its longer wait.
        FramingCase{"RowOfAClosedPeerBeforeTheRights",
                    {read(encodeClosedMessage("GMUser", "2")), read("Foo"), wait(kPause),
                     read(encodeClosedMessage("GMMode", "False"))},
                    {},
                    2,
                    false},
        // A final quote after closed messages: held the closed peer's wait only, or to the end.
        FramingCase{"FinalQuoteAfterAClosedMessage",
                    {read(encodeClosedMessage("GMUser", "2")), read(R"(Message,"Host : held")"),
                     wait(kClosedPeerWait)},
                    {"Host : held"}},
        FramingCase{
            "FinalQuoteAfterAClosedMessageAtTheEnd",
            {read(encodeClosedMessage("GMUser", "2")), read(R"(Message,"Host : held")"), closeIt()},
            {"Host : held"}},
        // After a zero byte the client reads on at any form of a command.
        FramingCase{"QuotedCommandAfterAZeroByte",
                    {read("\0"s), wait(milliseconds{300}), read(R"("Message","Host : x")")},
                    {"Host : x"}},
        FramingCase{"BlankBeforeTheCommaAfterAZeroByte",
                    {read("\0"s), wait(milliseconds{300}), read(R"(Message ,"Host : x")")},
                    {"Host : x"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tablelink
