// What a participant's raw connection writes, in reads and silences of its choosing, and what the
// server relays of it: every message once, whole, and none held past the wait for its peer.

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
    Rows relayed; // the chat lines the server shows and relays, in order
};

const milliseconds kIdle = MessageFramer::IdleFlushDelay;
const milliseconds kClosedPeerWait = MessageFramer::ClosedPeerIdleDelay;
const std::string kClosedLine = encodeClosedMessage("Message", "Alice : first");

class ServerFraming : public testing::TestWithParam<FramingCase>, protected fakes::StationRig {};

// Bob, a bystander, receives exactly the relayed lines and, after a close, the departure last.
TEST_P(ServerFraming, RelaysEachMessageOnceWhole) {
    station.setOwnUserName("GM");
    station.openServer(2000);
    fakes::FakeConnection& alice = join("7", "Alice");
    fakes::FakeConnection& bob = join("8", "Bob");
    const std::size_t bobBefore = bob.writes().size();
    bool closed = false;
    for (const Step& step : GetParam().steps) {
        if (step.close) {
            server.closeConnection(alice);
            closed = true;
        } else if (!step.bytes.empty()) {
            server.deliverInBurst(alice, step.bytes);
            server.endBurst();
        } else {
            timer.advance(step.silence);
        }
    }

    Rows expected;
    for (const std::string& line : GetParam().relayed)
        expected.push_back(encodeClosedMessage("Message", line));
    if (closed)
        expected.push_back(encodeClosedMessage("Disconnect", "1"));
    const Rows toBob(bob.writes().begin() + static_cast<std::ptrdiff_t>(bobBefore),
                     bob.writes().end());
    EXPECT_EQ(toBob, expected);
    EXPECT_EQ(state().chatLog(), GetParam().relayed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerFraming,
    testing::Values(
        // A final quote after the peer once closed a message: held the closed peer's wait only.
        FramingCase{"FinalQuoteAfterAClosedMessage",
                    {read(kClosedLine), read(R"(Message,"Alice : held")"), wait(kClosedPeerWait)},
                    {"Alice : first", "Alice : held"}},
        FramingCase{"FinalQuoteAfterAClosedMessageAtTheEnd",
                    {read(kClosedLine), read(R"(Message,"Alice : held")"), closeIt()},
                    {"Alice : first", "Alice : held"}},
        FramingCase{"PlainArgumentAtTheEnd",
                    {read("Message,Alice"), closeIt()},
                    {}}, // "Alice" lacks the " : " of a chat line: nothing to relay
        FramingCase{"FinalCommaAtTheEnd", {read("ReNameUser,"), closeIt()}, {}},
        // An unmodified station's line: no wait.
        FramingCase{"UnmodifiedStationsLine", {read(R"(Message,"Alice : hi")")}, {"Alice : hi"}},
        FramingCase{"UnmodifiedStationsLongLine",
                    {read("Message,\"Alice : " + std::string(600, 'x') + "\""), wait(kIdle)},
                    {"Alice : " + std::string(600, 'x')}},
        // A row left before silence does not run into the next message.
        FramingCase{"LoneRow",
                    {read("Hello"), wait(milliseconds{150}), read(R"(Message,"Alice : next")")},
                    {"Alice : next"}},
        FramingCase{"LoneCommand",
                    {read("Message"), wait(milliseconds{150}), read(R"(Message,"Alice : next")")},
                    {"Alice : next"}},
        FramingCase{"RowAfterAMessage",
                    {read(R"(Message,"Alice : a"Foo)"), wait(milliseconds{150}),
                     read(R"(Message,"Alice : next")")},
                    {"Alice : a", "Alice : next"}},
        // Both ends read on at any form of a command after a dropped or ignored message.
        FramingCase{"QuotedCommandAfterAZeroByte",
                    {read("\0"s), wait(milliseconds{300}), read(R"("Message","Alice : x")")},
                    {"Alice : x"}},
        FramingCase{"BlankBeforeTheCommaAfterAZeroByte",
                    {read("\0"s), wait(milliseconds{300}), read(R"(Message ,"Alice : x")")},
                    {"Alice : x"}},
        FramingCase{
            "QuotedCommandAfterAnUnknownCommand",
            {read(R"(Foo,"bar")"), wait(milliseconds{300}), read(R"("Message","Alice : x")")},
            {"Alice : x"}},
        FramingCase{
            "BlankBeforeTheCommaAfterAnUnknownCommand",
            {read(R"(Foo,"bar")"), wait(milliseconds{300}), read(R"(Message ,"Alice : x")")},
            {"Alice : x"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tablelink
