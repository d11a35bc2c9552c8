/*
 * Checks the closed form of a message: command, comma, an argument that is quoted even where comma
 * text needs no quotes, and a final line feed. One shared list of awkward arguments goes through
 * the encoder and back through the comma text decoder, alone and with a second message behind it,
 * and through the framer. Each path has to give the argument back byte for byte.
 */
#include "core/wire/closed_message.h"

#include "core/wire/comma_text.h"
#include "core/wire/message_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;

// No entry holds a zero byte, because the decoder ends a text there and could not give the row
// back.
const std::vector<std::string> kArguments = {"0",
                                             "",
                                             "True",
                                             "User 1 : hello, world",
                                             R"(say "hi")",
                                             "\"",
                                             "\"\"",
                                             ",",
                                             ",,",
                                             " ",
                                             "\t",
                                             "a\r\nb",
                                             "  lead",
                                             "trail  ",
                                             R"("User 1",Guest)",
                                             "日本語 : です",
                                             "\xff\x80",
                                             "\x7f",
                                             std::string(1000, '"'),
                                             "end\""};

TEST(ClosedMessage, EveryDecoderReadsTheSameTwoRows) {
    for (const std::string& argument : kArguments) {
        const std::string wire = encodeClosedMessage("Message", argument);
        EXPECT_EQ(decodeCommaText(wire), (Rows{"Message", argument})) << wire;
        EXPECT_TRUE(wire.ends_with("\"\n")) << wire;
    }
    // The decoder reads a plain 0 just as well, so only the exact bytes show that the quotes are
    // kept.
    EXPECT_EQ(encodeClosedMessage("GMUser", "0"), "GMUser,\"0\"\n");
}

TEST(ClosedMessage, NeverRunsIntoTheNextMessage) {
    for (const std::string& first : kArguments) {
        const std::string wire =
            encodeClosedMessage("GMUser", first) + encodeClosedMessage("Message", "Alice : hi");
        EXPECT_EQ(decodeCommaText(wire), (Rows{"GMUser", first, "Message", "Alice : hi"})) << wire;
    }
}

// The byte after the quote shows the reader that the row is closed, so nothing waits for silence.
TEST(ClosedMessage, FramerDeliversItAtOnce) {
    // One framer takes all the messages in turn, so a byte left over from one would show up in the
    // next.
    MessageFramer framer;
    for (const std::string& argument : kArguments) {
        const FramedReads reads = framer.take(encodeClosedMessage("Message", argument));
        ASSERT_EQ(reads.messages.size(), 1u) << argument;
        EXPECT_EQ(reads.messages[0].argument, argument);
        EXPECT_FALSE(framer.idleDelay());
    }
}

} // namespace
} // namespace tablelink
