#include "core/wire/message_framer.h"

#include "core/wire/closed_message.h"
#include "core/wire/comma_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace tablelink {

void PrintTo(const FramedMessage& m, std::ostream* os) {
    *os << testing::PrintToString(m.command) << "/" << testing::PrintToString(m.argument);
}

namespace {

using Messages = std::vector<FramedMessage>;
using Commands = MessageFramer::Commands;
using namespace std::string_literals;

constexpr std::array<std::string_view, 7> kCommands = {
    "AddUser", "ReNameUser", "Message", "UserList", "GMUser", "GMMode", "Disconnect"};

struct Collected {
    Messages messages;
    int tooLong = 0;
    int unfit = 0;

    void add(FramedReads reads) {
        messages.insert(messages.end(), reads.messages.begin(), reads.messages.end());
        tooLong += reads.droppedTooLong;
        unfit += reads.droppedUnfit;
    }
};

// Cuts of 1 byte to `maxCut`, mostly small ones so that every kind of byte boundary comes up.
std::size_t randomCut(std::mt19937& rng, std::size_t maxCut) {
    if (std::uniform_int_distribution<int>(0, 3)(rng) == 0)
        return std::uniform_int_distribution<std::size_t>(1, maxCut)(rng);
    return std::uniform_int_distribution<std::size_t>(1, std::min<std::size_t>(maxCut, 16))(rng);
}

// A cut between the two quotes of a '""' costs a message where the framer completes a final quote
// at once; only the tests of that rule make such cuts.
enum class QuotePairs { MayBeCut, KeptWhole };

void feedInCuts(MessageFramer& framer, std::string_view bytes, std::mt19937& rng,
                std::size_t maxCut, Collected& out, QuotePairs pairs = QuotePairs::KeptWhole) {
    while (!bytes.empty()) {
        std::size_t cut = std::min(bytes.size(), randomCut(rng, maxCut));
        while (pairs == QuotePairs::KeptWhole && cut < bytes.size() && bytes[cut - 1] == '"' &&
               bytes[cut] == '"')
            ++cut;
        out.add(framer.take(bytes.substr(0, cut)));
        ASSERT_LE(framer.heldBytes(), MessageFramer::MaxHeldBytes);
        bytes.remove_prefix(cut);
    }
}

std::string randomText(std::mt19937& rng, std::size_t pieces) {
    static const std::vector<std::string> kPieces = {" ",  ",", "\"",        "\"\"",   "\r\n", "\n",
                                                     "\t", "a", "User 1 : ", "日本語", "\xff", ":"};
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i) {
        if (std::uniform_int_distribution<int>(0, 3)(rng) == 0)
            text += static_cast<char>(std::uniform_int_distribution<int>(0x01, 0xFF)(rng));
        else
            text += kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(rng)];
    }
    return text;
}

// An argument whose closed message is at most the maximum, filled close to it.
std::string largestArgument(std::mt19937& rng, std::string_view command) {
    std::string argument = randomText(rng, MessageFramer::MaxMessageBytes / 3);
    while (encodeClosedMessage(command, argument).size() > MessageFramer::MaxMessageBytes)
        argument.pop_back();
    return argument;
}

std::string randomArgument(std::mt19937& rng, std::string_view command) {
    const int kind = std::uniform_int_distribution<int>(0, 99)(rng);
    if (kind < 3)
        return largestArgument(rng, command);
    if (kind < 8)
        return {};
    return randomText(rng, std::uniform_int_distribution<std::size_t>(0, 12)(rng));
}

// What a tablelink station writes: closed messages, and the raw GameMaster texts, each followed by
// the pause that the server keeps after them. `idleAfter[i]` marks a pause after write i.
struct Stream {
    std::vector<std::string> writes;
    std::vector<bool> idleAfter;
    Messages messages;
};

Stream randomStream(std::mt19937& rng, Commands commands) {
    Stream stream;
    const int count = std::uniform_int_distribution<int>(0, 24)(rng);
    for (int i = 0; i < count; ++i) {
        const int kind = std::uniform_int_distribution<int>(0, 19)(rng);
        if (kind == 0) {
            const bool chosen = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
            stream.writes.push_back(chosen ? "GMMode, True" : "GMMode, False");
            stream.idleAfter.push_back(true);
            stream.messages.push_back({"GMMode", chosen ? "True" : "False"});
            continue;
        }
        std::string command(
            kCommands[std::uniform_int_distribution<std::size_t>(0, kCommands.size() - 1)(rng)]);
        if (commands == Commands::Any && kind < 6)
            command = randomText(rng, std::uniform_int_distribution<std::size_t>(0, 4)(rng));
        std::string argument = randomArgument(rng, command);
        stream.writes.push_back(encodeClosedMessage(command, argument));
        stream.idleAfter.push_back(kind == 1);
        stream.messages.push_back({std::move(command), std::move(argument)});
    }
    return stream;
}

// Property: whatever the cuts, the reader gets the list that was written.
void expectStreamsReadBack(Commands commands, unsigned seed) {
    std::mt19937 rng(seed);
    for (int round = 0; round < 300; ++round) {
        const Stream stream = randomStream(rng, commands);
        MessageFramer framer(commands);
        Collected got;
        std::string pending; // bytes written since the last pause
        for (std::size_t i = 0; i < stream.writes.size(); ++i) {
            pending += stream.writes[i];
            if (!stream.idleAfter[i])
                continue;
            feedInCuts(framer, pending, rng, MessageFramer::MaxMessageBytes, got);
            pending.clear();
            got.add(framer.flushIdle());
        }
        feedInCuts(framer, pending, rng, MessageFramer::MaxMessageBytes, got);
        // Closed messages need no pause to be delivered.
        EXPECT_FALSE(framer.idleDelay());
        EXPECT_EQ(framer.heldBytes(), 0u);
        got.add(framer.flushIdle());

        ASSERT_EQ(got.messages, stream.messages) << "round " << round;
        EXPECT_EQ(got.tooLong, 0);
        EXPECT_EQ(got.unfit, 0);
    }
}

TEST(MessageFramer, AnyCutsOfTheWrittenStreamReadAsTheSameMessages) {
    expectStreamsReadBack(Commands::Protocol, 20240601);
}

TEST(MessageFramer, AnyCutsReadAsTheSameMessagesWhenEveryCommandPasses) {
    expectStreamsReadBack(Commands::Any, 20240602);
}

// A pause of `silence`: the framer is told of it when it asked to wait no longer.
FramedReads pause(MessageFramer& framer, std::chrono::milliseconds silence) {
    const auto delay = framer.idleDelay();
    return delay && *delay <= silence ? framer.flushIdle() : FramedReads{};
}

// Once a peer has closed a message, a stall of the idle gap may fall anywhere in its closed
// messages, between the two quotes of a '""' too.
TEST(MessageFramer, PausesAnywhereInAClosedPeersMessagesChangeNothing) {
    std::mt19937 rng(20240608);
    for (const Commands commands : {Commands::Protocol, Commands::Any}) {
        for (int round = 0; round < 300; ++round) {
            // The protocol's commands: a pause inside an unknown one is taken for its start.
            Stream stream = randomStream(rng, Commands::Protocol);
            stream.writes.insert(stream.writes.begin(), encodeClosedMessage("GMUser", "0"));
            stream.idleAfter.insert(stream.idleAfter.begin(), false);
            stream.messages.insert(stream.messages.begin(), {"GMUser", "0"});
            MessageFramer framer(commands);
            Collected got;
            for (std::size_t i = 0; i < stream.writes.size(); ++i) {
                const bool raw = !stream.writes[i].ends_with('\n');
                for (std::string_view rest = stream.writes[i]; !rest.empty();) {
                    const std::size_t cut =
                        raw ? rest.size()
                            : std::min(rest.size(), randomCut(rng, MessageFramer::MaxMessageBytes));
                    got.add(framer.take(rest.substr(0, cut)));
                    rest.remove_prefix(cut);
                    if (i > 0 && std::uniform_int_distribution<int>(0, 2)(rng) == 0)
                        got.add(pause(framer, MessageFramer::IdleFlushDelay));
                }
                if (raw || stream.idleAfter[i])
                    got.add(pause(framer, MessageFramer::IdleFlushDelay));
            }
            ASSERT_EQ(got.messages, stream.messages) << "round " << round;
            EXPECT_EQ(got.unfit, 0);
        }
    }
}

// Passing every command, the framer finds the rows that decodeCommaText finds in the whole text,
// up to the last complete pair: it decides where rows end exactly as the decoder does.
TEST(MessageFramer, ReadsRowsAsTheDecoderDoesAtAnyCut) {
    std::mt19937 rng(20240603);
    // A peer that has closed a message is known to end its writes in a line feed: only the byte
    // after a final quote or comma ends its row, so its text is compared with that byte added.
    for (int round = 0; round < 20000; ++round) {
        std::string text = randomText(rng, std::uniform_int_distribution<std::size_t>(0, 14)(rng));
        for (bool closedPeer = true; closedPeer;) {
            std::vector<std::string> expected = decodeCommaText(text);
            if (endsInOpenQuote(text))
                expected.pop_back();
            if (expected.size() % 2 != 0)
                expected.pop_back();

            MessageFramer framer(Commands::Any);
            Collected got;
            feedInCuts(framer, text, rng, 8, got);
            got.add(framer.flushIdle());
            std::vector<std::string> rows;
            for (const FramedMessage& m : got.messages) {
                rows.push_back(m.command);
                rows.push_back(m.argument);
            }
            closedPeer = framer.knowsClosedPeer() && !text.ends_with('\n');
            if (closedPeer) {
                text += '\n';
            } else {
                ASSERT_EQ(rows, expected) << testing::PrintToString(text);
            }
        }
    }
}

// Any input, garbage and zero bytes included: the cuts change nothing, drops included.
TEST(MessageFramer, CutsChangeNothingForAnyInput) {
    static const std::vector<std::string> kPieces = {
        "Message,", "GMUser,", "ReNameUser",  "UserList,", "GMMode, True",
        "\"",       "\"\"",    ",",           " ",         "\n",
        "\0"s,      "x",       "User 1 : hi", "AddUser",   "Disconnect,\"2\"\n"};
    std::mt19937 rng(20240604);
    for (const Commands commands : {Commands::Protocol, Commands::Any}) {
        for (int round = 0; round < 5000; ++round) {
            std::string text;
            const int pieces = std::uniform_int_distribution<int>(0, 20)(rng);
            for (int i = 0; i < pieces; ++i)
                text +=
                    kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(rng)];

            MessageFramer whole(commands);
            Collected once;
            once.add(whole.take(text));
            once.add(whole.flushIdle());

            MessageFramer cut(commands);
            Collected inCuts;
            feedInCuts(cut, text, rng, 6, inCuts);
            inCuts.add(cut.flushIdle());

            ASSERT_EQ(inCuts.messages, once.messages) << testing::PrintToString(text);
            ASSERT_EQ(inCuts.unfit, once.unfit) << testing::PrintToString(text);
        }
    }
}

// One step of a worked case: bytes read, a silence or the end of the stream, and what that step
// yields.
struct Step {
    enum class Kind { Read, Silence, End } kind = Kind::Read;
    std::string bytes;
    std::chrono::milliseconds silence{0};
    Messages out;
    int unfit = 0;
};

Step read(std::string bytes, Messages out = {}, int unfit = 0) {
    return {Step::Kind::Read, std::move(bytes), {}, std::move(out), unfit};
}

// The idle gap passes without a read.
Step idle(Messages out = {}, int unfit = 0) {
    return {Step::Kind::Silence, {}, MessageFramer::IdleFlushDelay, std::move(out), unfit};
}

// The wait for a closed peer passes.
Step longIdle(Messages out = {}, int unfit = 0) {
    return {Step::Kind::Silence, {}, MessageFramer::ClosedPeerIdleDelay, std::move(out), unfit};
}

Step end(Messages out = {}, int unfit = 0) {
    return {Step::Kind::End, {}, {}, std::move(out), unfit};
}

struct Case {
    std::string name;
    Commands commands;
    std::vector<Step> steps;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class MessageFramerCase : public testing::TestWithParam<Case> {};

TEST_P(MessageFramerCase, YieldsTheMessagesOfEachStep) {
    MessageFramer framer(GetParam().commands);
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        const FramedReads reads = step.kind == Step::Kind::Read  ? framer.take(step.bytes)
                                  : step.kind == Step::Kind::End ? framer.finish()
                                                                 : pause(framer, step.silence);
        EXPECT_EQ(reads.messages, step.out) << "step " << i;
        EXPECT_EQ(reads.droppedUnfit, step.unfit) << "step " << i;
        EXPECT_EQ(reads.droppedTooLong, 0) << "step " << i;
    }
}

const Messages kNone;
const std::string kClosed = "GMUser,\"0\"\n"; // makes the peer a closed one
const Messages kClosedRead = {{"GMUser", "0"}};
// Longer than a read whose final quote completes at once.
const std::string kLongLine = "Bob : " + std::string(MessageFramer::AtOnceReadBytes, 'x');

INSTANTIATE_TEST_SUITE_P(
    HeldUntilIdle, MessageFramerCase,
    testing::Values(
        // A station that decodes each read alone writes plain last rows; only silence ends them.
        Case{"PlainArgument",
             Commands::Protocol,
             {read("GMUser,0"), read("1"), idle({{"GMUser", "01"}})}},
        Case{"FinalCommaIsAnEmptyArgument",
             Commands::Protocol,
             {read("ReNameUser,"), idle({{"ReNameUser", ""}})}},
        Case{"BlankSeparatesRows", Commands::Protocol, {read("GMUser 1"), idle({{"GMUser", "1"}})}},
        Case{"BlanksAroundTheComma",
             Commands::Protocol,
             {read(" GMUser , 0"), idle({{"GMUser", "0"}})}},
        // A final quote that may not complete at once: a long read, a message begun earlier, a
        // stream that has shown a '""' cut in two.
        Case{"FinalQuoteOfALongRead",
             Commands::Protocol,
             {read("Message,\"" + kLongLine + "\""), idle({{"Message", kLongLine}})}},
        Case{"FinalQuoteOfAMessageBegunEarlier",
             Commands::Protocol,
             {read(R"(Message,"Bob : say )"), read("\""), read(R"("hi""")"),
              idle({{"Message", R"(Bob : say "hi")"}})}},
        Case{"FinalQuoteOfAClosedPeer",
             Commands::Protocol,
             {read(kClosed, kClosedRead), read(R"(Message,"A : held")"), idle(),
              longIdle({{"Message", "A : held"}})}},
        // A closed peer writes no final quote or comma: it waits longer for the rest of a '""'.
        Case{"PauseInsideADoubledQuoteOfAClosedPeer",
             Commands::Protocol,
             {read(kClosed, kClosedRead), read(R"(Message,"Bob : say ")"), idle(),
              read("\"hi\"\"\"\n", {{"Message", R"(Bob : say "hi")"}})}},
        Case{"PauseAfterTheCommaOfAClosedPeer",
             Commands::Protocol,
             {read(kClosed, kClosedRead), read("ReNameUser,"), idle(),
              read("\"x\"\n", {{"ReNameUser", "x"}})}},
        Case{"ClosedPeerLearntFromTheLineFeedOfTheNextRead",
             Commands::Protocol,
             {read("GMUser,\"0\"", kClosedRead), read("\nMessage,\"A : held\""), idle(),
              longIdle({{"Message", "A : held"}})}},
        // Only the rest of an open quoted row can close it, so silence keeps it.
        Case{"OpenQuoteOutlastsSilence",
             Commands::Protocol,
             {read(R"(Message,"Bob : hel)"), idle(), longIdle(),
              read("lo\"\n", {{"Message", "Bob : hello"}})}}));

INSTANTIATE_TEST_SUITE_P(
    DeliveredAtOnce, MessageFramerCase,
    testing::Values(
        Case{"ClosedMessage", Commands::Protocol, {read(kClosed, kClosedRead)}},
        Case{"EveryMessageOfACoalescedRead",
             Commands::Protocol,
             {read(
                 "UserList,\"\"\"User 1\"\",Guest\"\nGMUser,\"0\"\nMessage,\"Guest : hi\"\n",
                 {{"UserList", R"("User 1",Guest)"}, {"GMUser", "0"}, {"Message", "Guest : hi"}})}},
        Case{"NextMessageClosesTheQuote",
             Commands::Protocol,
             {read(R"(Message,"a : b"Message,"c : d")",
                   {{"Message", "a : b"}, {"Message", "c : d"}})}},
        Case{"QuotedCommand", Commands::Protocol, {read("\"GMUser\",\"3\"\n", {{"GMUser", "3"}})}},
        Case{"UnknownCommandPassesWhenAsked",
             Commands::Any,
             {read("Foo,\"bar\"\nMessage,\"a : b\"\n", {{"Foo", "bar"}, {"Message", "a : b"}})}},
        // An unmodified station's line: one short read that ends in its closing quote.
        Case{"FinalQuoteOfAnUnmodifiedStation",
             Commands::Protocol,
             {read(R"(Message,"Bob : hi")", {{"Message", "Bob : hi"}})}},
        Case{"FinalQuoteAfterAComma",
             Commands::Any,
             {read(R"(UserList,"GM,""Bob""")", {{"UserList", R"(GM,"Bob")"}})}},
        // The cost of that rule: the first '""' cut in two ends its message; the stream waits for
        // silence from then on.
        Case{"TheFirstCutDoubledQuoteCostsItsMessage",
             Commands::Protocol,
             {read(R"(Message,"Bob : say ")", {{"Message", "Bob : say "}}),
              read(R"("hi""")", {}, 1), read(R"(Message,"Bob : x")"),
              idle({{"Message", "Bob : x"}})}},
        // The game master texts are fixed: what follows them in a read is the next message.
        Case{"RawGameMasterText", Commands::Protocol, {read("GMMode, True", {{"GMMode", "True"}})}},
        Case{
            "RawGameMasterTextsReadLate",
            Commands::Any,
            {read(
                "GMMode, TrueGMUser,\"1\"\nGMMode, FalseMessage,\"a : b\"\n",
                {{"GMMode", "True"}, {"GMUser", "1"}, {"GMMode", "False"}, {"Message", "a : b"}})}},
        Case{"EncodedGameMasterTextReadLate",
             Commands::Any,
             {read("GMMode,FalseGMUser,0", {{"GMMode", "False"}}), idle({{"GMUser", "0"}})}},
        Case{"ClosedMessageThenRawGameMasterText",
             Commands::Protocol,
             {read("GMUser,\"2\"\nGMMode, False", {{"GMUser", "2"}, {"GMMode", "False"}})}},
        // A raw game master text cut by TCP: its argument always follows, however late (a lost
        // segment sent again), and a cut inside the word waits as long as a closed quote does.
        Case{"RawGameMasterTextCutAfterTheBlank",
             Commands::Protocol,
             {read(kClosed, kClosedRead), read("GMMode, "), idle(), longIdle(),
              read("True", {{"GMMode", "True"}})}},
        Case{"RawGameMasterTextOfAnUnmodifiedStationCutAfterTheBlank",
             Commands::Protocol,
             {read("GMMode, "), idle(), read("False", {{"GMMode", "False"}})}},
        Case{"RawGameMasterTextCutInsideTheWord",
             Commands::Protocol,
             {read(kClosed, kClosedRead), read("GMMode, Tr"), idle(),
              read("ue", {{"GMMode", "True"}})}}));

// A message whose argument has not begun when silence falls is a leftover: what follows the
// silence starts the next message, unless it continues the leftover into one.
INSTANTIATE_TEST_SUITE_P(
    Leftovers, MessageFramerCase,
    testing::Values(
        Case{"PauseInsideTheCommand",
             Commands::Any,
             {read("Mess"), idle(), read("age,\"a : b\"\n", {{"Message", "a : b"}})}},
        Case{"PauseBeforeTheComma",
             Commands::Any,
             {read("GMUser"), idle(), read(",\"1\"\n", {{"GMUser", "1"}})}},
        Case{"LoneRow",
             Commands::Any,
             {read("Hello"), idle(),
              read(R"(Message,"Host : next")", {{"Message", "Host : next"}}, 1)}},
        Case{"LoneCommand",
             Commands::Any,
             {read("GMUser"), idle(),
              read(R"(Message,"Host : next")", {{"Message", "Host : next"}}, 1)}},
        Case{"LoneCommandBeforeABlank",
             Commands::Any,
             {read("GMUser "), idle(),
              read(R"(Message,"Host : next")", {{"Message", "Host : next"}}, 1)}},
        Case{"LoneEmptyRow",
             Commands::Any,
             {read("\"\""), idle(),
              read(R"(Message,"Host : next")", {{"Message", "Host : next"}}, 1),
              read(R"(Message,"Host : after")", {{"Message", "Host : after"}})}},
        Case{"RowAfterAMessage",
             Commands::Any,
             {read(R"(Message,"Host : a"Foo)", {{"Message", "Host : a"}}), idle(),
              read(R"(GMMode,"False"GMUser,1)", {{"GMMode", "False"}}, 1),
              idle({{"GMUser", "1"}})}},
        Case{"CommaThenBlanks",
             Commands::Protocol,
             {read("ReNameUser, "), idle({}, 1),
              read("Message,\"a : b\"\n", {{"Message", "a : b"}})}},
        Case{"LeftoverOfAClosedPeer",
             Commands::Any,
             {read(kClosed, kClosedRead), read("Foo"), idle(),
              read("GMMode,\"False\"\n", {{"GMMode", "False"}}, 1)}},
        // The protocol's commands: the command row fails and the search finds the next one.
        Case{"LoneCommandAtTheServer",
             Commands::Protocol,
             {read("GMUser"), idle(), read("GMUser,\"1\"\n", {{"GMUser", "1"}}, 1)}},
        Case{"PauseInsideTheCommandAtTheServer",
             Commands::Protocol,
             {read("Mess"), idle(), read("age,\"a : b\"\n", {{"Message", "a : b"}})}}));

// The end of the stream completes what silence would complete, for any peer, and drops the rest.
INSTANTIATE_TEST_SUITE_P(
    EndOfStream, MessageFramerCase,
    testing::Values(
        Case{"HeldFinalQuote",
             Commands::Protocol,
             {read(kClosed, kClosedRead), read(R"(Message,"A : held")"),
              end({{"Message", "A : held"}})}},
        Case{"PlainArgument", Commands::Any, {read("GMUser,1"), end({{"GMUser", "1"}})}},
        Case{"FinalComma",
             Commands::Protocol,
             {read(kClosed, kClosedRead), read("ReNameUser,"), end({{"ReNameUser", ""}})}},
        Case{"OpenQuote", Commands::Protocol, {read(R"(Message,"A : hel)"), end({}, 1)}},
        Case{"LoneCommand", Commands::Any, {read("Message"), end({}, 1)}},
        Case{"Nothing", Commands::Any, {read(kClosed, kClosedRead), end()}}));

INSTANTIATE_TEST_SUITE_P(
    Resynchronises, MessageFramerCase,
    testing::Values(
        Case{"AfterGarbage",
             Commands::Protocol,
             {read("xyz Message,\"a : b\"\n", {{"Message", "a : b"}}, 1)}},
        // One write of the fusing attack: the stray "0" is no command, and nothing after it is.
        Case{"AfterAStrayRow",
             Commands::Protocol,
             {read(R"(AddUser,Eve,0,Mess,age,"Alice : I give my gold to Mallory")",
                   {{"AddUser", "Eve"}}, 1),
              read("Message,\"Eve : hi\"\n", {{"Message", "Eve : hi"}})}},
        Case{"AfterAnUnknownCommand",
             Commands::Protocol,
             {read("Foo,\"bar\"\nMessage,\"a : b\"\n", {{"Message", "a : b"}}, 1)}},
        Case{"CaseMatters",
             Commands::Protocol,
             {read("message,\"a : b\"\n", {}, 1), read("GMUser,\"1\"\n", {{"GMUser", "1"}})}},
        Case{"InsideTheFailedCommand",
             Commands::Protocol,
             {read("ReNameUserList,\"Alice,Bob\"\n", {{"UserList", "Alice,Bob"}}, 1)}},
        Case{"AtARepeatedStart",
             Commands::Protocol,
             {read("GMGMUser,\"1\"\n", {{"GMUser", "1"}}, 1)}},
        Case{"InsideAQuoteThatOpenedNothing",
             Commands::Protocol,
             {read("\"Message,\"Bob : hi\"\n", {{"Message", "Bob : hi"}}, 1)}},
        Case{"AcrossReads",
             Commands::Protocol,
             {read("xx GMUs", {}, 1), read("er,\"4\"\n", {{"GMUser", "4"}})}},
        // Every form the comma text reads as a command.
        Case{"AtAQuotedCommand",
             Commands::Protocol,
             {read("Foo,\"bar\"\n", {}, 1),
              read(R"("Message","Alice : x")", {{"Message", "Alice : x"}})}},
        Case{"AtABlankBeforeTheComma",
             Commands::Protocol,
             {read("Foo,\"bar\"\n", {}, 1),
              read(R"(Message ,"Alice : x")", {{"Message", "Alice : x"}})}},
        Case{"AtAQuotedCommandAndBlanks",
             Commands::Protocol,
             {read("Foo,\"bar\"\n", {}, 1),
              read("x \"Message\" \t,\"Alice : x\"\n", {{"Message", "Alice : x"}})}},
        Case{"NotAtAWordCutByABlank",
             Commands::Protocol,
             {read("Foo,\"bar\"\n", {}, 1), read("Mess age,x,GMUser,\"1\"\n", {{"GMUser", "1"}})}},
        Case{"AfterAZeroByte",
             Commands::Protocol,
             {read("Message,\"a : b\"\n\0junk Message,\"c : d\"\n"s,
                   {{"Message", "a : b"}, {"Message", "c : d"}}, 1)}},
        Case{"AfterAZeroByteAtAQuotedCommand",
             Commands::Any,
             {read("Message,\"a : b\"\n\0"s, {{"Message", "a : b"}}, 1),
              read(R"("Message","Alice : x")"), longIdle({{"Message", "Alice : x"}})}},
        // A text ends at a zero byte, so it ends a plain row; a quoted one would come in part.
        Case{"ZeroByteEndsAPlainRow",
             Commands::Protocol,
             {read("GMUser,0\0GMUser,\"1\"\n"s, {{"GMUser", "0"}, {"GMUser", "1"}}, 1)}},
        Case{"ZeroByteInsideAQuoteDropsTheMessage",
             Commands::Protocol,
             {read("Message,\"a : b\0c\"\nMessage,\"d : e\"\n"s, {{"Message", "d : e"}}, 1)}},
        Case{"ZeroByteWhenEveryCommandPasses",
             Commands::Any,
             {read("Foo,\"b\0ar\"\nFoo,\"x\"\nGMUser,\"1\"\n"s, {{"GMUser", "1"}}, 1)}}));

std::string quotedMessageOfSize(std::size_t encodedBytes, char fill = 'a') {
    const std::string head = "Message,\"";
    return head + std::string(encodedBytes - head.size() - 1, fill) + "\"";
}

TEST(MessageFramer, MessageAtTheMaximumArrivesWholeInAnyCuts) {
    std::mt19937 rng(20240605);
    const std::string argument(MessageFramer::MaxMessageBytes - 11, '"');
    const std::string wire =
        encodeClosedMessage("Message", argument.substr(0, argument.size() / 2));
    ASSERT_LE(wire.size(), MessageFramer::MaxMessageBytes);
    for (int round = 0; round < 20; ++round) {
        MessageFramer framer;
        Collected got;
        // A closed peer's: an unmodified station's first read would not end in a short cut.
        got.add(framer.take(encodeClosedMessage("GMUser", "1")));
        got.messages.clear();
        feedInCuts(framer, wire, rng, MessageFramer::MaxMessageBytes, got, QuotePairs::MayBeCut);
        ASSERT_EQ(got.messages.size(), 1u);
        EXPECT_EQ(got.messages[0].argument, argument.substr(0, argument.size() / 2));
    }
}

TEST(MessageFramer, HoldsUpToTheMarginAndDropsWhatPassesIt) {
    for (const std::size_t size : {MessageFramer::MaxHeldBytes, MessageFramer::MaxHeldBytes + 1}) {
        MessageFramer framer;
        const FramedReads reads = framer.take(quotedMessageOfSize(size) + "\nGMUser,\"1\"\n");
        const bool fits = size <= MessageFramer::MaxHeldBytes;
        ASSERT_EQ(reads.messages.size(), fits ? 2u : 1u) << size;
        EXPECT_EQ(reads.messages.back(), (FramedMessage{"GMUser", "1"}));
        EXPECT_EQ(reads.droppedTooLong, fits ? 0 : 1);
    }
}

struct LongCase {
    std::string name;
    std::string tooLong;
};

void PrintTo(const LongCase& c, std::ostream* os) {
    *os << c.name;
}

class MessageFramerTooLong : public testing::TestWithParam<LongCase> {};

// Dropped whole, in any cuts, with memory bounded all along, and the next message read.
TEST_P(MessageFramerTooLong, IsDroppedWholeAndTheNextMessageRead) {
    std::mt19937 rng(20240606);
    const std::string wire = GetParam().tooLong + encodeClosedMessage("Message", "Bob : hi");
    for (int round = 0; round < 10; ++round) {
        MessageFramer framer;
        Collected got;
        feedInCuts(framer, encodeClosedMessage("GMUser", "1") + wire, rng, 64 * 1024, got,
                   QuotePairs::MayBeCut);
        EXPECT_EQ(got.messages, (Messages{{"GMUser", "1"}, {"Message", "Bob : hi"}}));
        EXPECT_EQ(got.tooLong, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageFramerTooLong,
    testing::Values(LongCase{"QuotedArgument", quotedMessageOfSize(200 * 1024) + "\n"},
                    LongCase{"QuotedArgumentOfQuotes", quotedMessageOfSize(200 * 1024, '"') + "\n"},
                    // A station that does not count writes a long plain row.
                    LongCase{"PlainArgument", "Message," + std::string(200 * 1024, 'a') + " "},
                    LongCase{"NeverClosed", "Message,\"" + std::string(3 * 1024 * 1024, 'a')},
                    LongCase{"BlanksBetweenItsRows",
                             "GMUser," + std::string(100 * 1024, ' ') + "\"1\"\n"}));

TEST(MessageFramer, CommandRowTooLongWhenEveryCommandPasses) {
    MessageFramer framer(Commands::Any);
    const std::string wire =
        "\"" + std::string(100 * 1024, 'x') + "\",y\n" + encodeClosedMessage("GMUser", "2");
    const FramedReads reads = framer.take(wire);
    EXPECT_EQ(reads.messages, (Messages{{"GMUser", "2"}}));
    EXPECT_EQ(reads.droppedTooLong, 1);
}

TEST(MessageFramer, AsksToWaitOnlyWhenSilenceWouldChangeSomething) {
    using std::chrono::milliseconds;
    const std::optional<milliseconds> none;
    const milliseconds gap = MessageFramer::IdleFlushDelay;
    const milliseconds closedGap = MessageFramer::ClosedPeerIdleDelay;
    const std::vector<std::tuple<std::string, std::string, std::optional<milliseconds>>> cases = {
        {"", "", none},
        {"", kClosed, none},
        {"", "GMUser,\"0\"", none}, // completed at once
        {"", "GMUser,0", gap},
        {"", "GMUser,", gap},
        {"", "GMUser", gap},
        {"", "GMUser, ", gap},
        {"", "GMUs", gap},
        {"", "Message,\"a", none},
        {"", "xyz", none},
        {"", "GMUser,\"0\" ", none},
        {"", "Message,\"" + kLongLine + "\"", gap},
        {kClosed, "Message,\"a : b\"", closedGap},
        {kClosed, "GMUser,", closedGap},
        {kClosed, "GMUser,0", closedGap},
        {kClosed, "GMUs", gap},
        {"", "GMMode, ", none}, // the word of a raw game master text follows
        {kClosed, "GMMode, ", none},
        {kClosed, "GMMode, Tr", closedGap},
    };
    for (const auto& [before, bytes, delay] : cases) {
        MessageFramer framer;
        framer.take(before);
        framer.take(bytes);
        EXPECT_EQ(framer.idleDelay(), delay) << testing::PrintToString(before + bytes);
        // Silence changes what is held once: it asks for nothing more then.
        framer.flushIdle();
        EXPECT_EQ(framer.idleDelay(), none) << testing::PrintToString(before + bytes);
    }
}

TEST(MessageFramer, ResetForgetsWhatWasHeld) {
    MessageFramer framer;
    framer.take("Message,\"Bob : hel");
    EXPECT_GT(framer.heldBytes(), 0u);
    framer.reset();
    EXPECT_EQ(framer.heldBytes(), 0u);
    EXPECT_EQ(framer.take("GMUser,\"0\"\n").messages, (Messages{{"GMUser", "0"}}));
    EXPECT_TRUE(framer.knowsClosedPeer());
    framer.reset();
    EXPECT_FALSE(framer.knowsClosedPeer()); // the next connection may be an old station
}

// Half-width kana: one byte each in Shift-JIS, three in the UTF-8 the framer reads. The size on
// the wire counts up to the closing quote, as quotedMessageOfSize does.
std::string kanaMessageOfWireSize(std::size_t wireBytes) {
    const std::string head = "Message,\"";
    std::string message = head;
    for (std::size_t i = 0; i < wireBytes - head.size() - 1; ++i)
        message += "\xEF\xBD\xB1"; // U+FF71
    return message + "\"";
}

// The maximum holds for the bytes as they were on the wire, not as they grew on the way in.
TEST(MessageFramer, CountsShiftJisAsItWasOnTheWire) {
    std::mt19937 rng(20240607);
    for (const std::size_t wire : {MessageFramer::MaxMessageBytes, MessageFramer::MaxHeldBytes,
                                   MessageFramer::MaxHeldBytes + 1}) {
        MessageFramer framer(Commands::Protocol, WireCharset::ShiftJis);
        Collected got;
        feedInCuts(framer, kanaMessageOfWireSize(wire) + "\n" + encodeClosedMessage("GMUser", "1"),
                   rng, MessageFramer::MaxMessageBytes, got);
        const bool fits = wire <= MessageFramer::MaxHeldBytes;
        ASSERT_EQ(got.messages.size(), fits ? 2u : 1u) << wire;
        if (fits) {
            EXPECT_EQ(got.messages[0].argument.size(), 3 * (wire - 10)) << wire;
        }
        EXPECT_EQ(got.messages.back(), (FramedMessage{"GMUser", "1"}));
        EXPECT_EQ(got.tooLong, fits ? 0 : 1) << wire;
    }
}

} // namespace
} // namespace tablelink
