/*
 * Checks the exact text that goes over the wire or is shown to a user: decimal parsing, one
 * command sent through a fake client socket, and the Japanese error texts. Parsing and the full
 * stop rule run from tables, where each case struct becomes its own parameterised test.
 */
#include "core/wire/message.h"

#include "core/base/error_texts.h"
#include "core/base/station_error.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;

struct DecimalCase {
    const char* text;
    std::optional<int> value; // none: not an integer
};

class ParseDecimal : public testing::TestWithParam<DecimalCase> {};

TEST_P(ParseDecimal, AcceptsDecimalTextOnly) {
    const DecimalCase& c = GetParam();
    if (c.value) {
        EXPECT_EQ(parseDecimal(c.text), *c.value);
        return;
    }
    try {
        parseDecimal(c.text);
        // Records a failure without throwing, so the handler below runs only when parseDecimal
        // itself throws.
        ADD_FAILURE() << "no error for " << c.text;
    } catch (const NotIntegerError& error) {
        EXPECT_EQ(error.text(), "'" + std::string(c.text) + "' は整数ではありません");
    }
}

// The cases marked {} must throw: 2147483648 is one past the largest int. The smallest int is
// spelled -2147483647 - 1 because the literal 2147483648 does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDecimal,
    testing::Values(DecimalCase{"0", 0}, DecimalCase{"-1", -1}, DecimalCase{"12", 12},
                    DecimalCase{"+5", 5}, DecimalCase{"2147483647", 2147483647},
                    DecimalCase{"-2147483648", -2147483647 - 1}, DecimalCase{"", {}},
                    DecimalCase{" 1", {}}, DecimalCase{"1 ", {}}, DecimalCase{"9999999999", {}},
                    DecimalCase{"2147483648", {}}, DecimalCase{"abc", {}}, DecimalCase{"--1", {}},
                    DecimalCase{"+-1", {}}, DecimalCase{"-", {}}, DecimalCase{"+", {}},
                    DecimalCase{"1.5", {}}, DecimalCase{"0x10", {}}));

TEST(Messages, SendServerWritesOnce) {
    fakes::Timeline timeline;
    fakes::FakeClientSocket client(timeline);
    struct NoEvents : ClientSocketEvents {
        void clientConnect() override {}
        void clientRead(std::string_view) override {}
        void clientDisconnect() override {}
        void clientConnectFailed(OpeningTrouble::Cause) override {}
        void clientFailed(const SocketFailure&) override {}
    } events;
    client.setEvents(&events);
    client.raiseConnect();

    sendToServer(client, "Message", "Alice : a \"b\", c");

    // A single row means one write, newline included. The value holds a comma and quotes, so it is
    // wrapped in quotes and each inner quote is doubled.
    EXPECT_EQ(client.writes(), Rows{"Message,\"Alice : a \"\"b\"\", c\"\n"});
}

struct FullStopCase {
    const char* text;
    const char* shown;
};

class ErrorReportText : public testing::TestWithParam<FullStopCase> {};

// A full stop follows unless the last character is one or sorts below it.
TEST_P(ErrorReportText, EndsWithAFullStopUnlessTheLastCharacterSortsAtOrBelowIt) {
    EXPECT_EQ(withFullStop(GetParam().text), GetParam().shown);
}

// '.' is 0x2E: '-' (0x2D), ')' and '!' sort below it and stay bare, while '/' (0x2F) gets a full
// stop. UTF-8 bytes of Japanese text are 0x80 or above, so comparing them as signed char would
// wrongly drop the stop.
INSTANTIATE_TEST_SUITE_P(Texts, ErrorReportText,
                         testing::Values(FullStopCase{"abc", "abc."}, FullStopCase{"abc.", "abc."},
                                         FullStopCase{"(3)", "(3)"}, FullStopCase{"a-", "a-"},
                                         FullStopCase{"a!", "a!"}, FullStopCase{"a/", "a/."},
                                         FullStopCase{"7", "7."},
                                         FullStopCase{"ありません", "ありません."},
                                         FullStopCase{"", ""}));

TEST(ErrorTexts, AreTheStationsOwnTexts) {
    EXPECT_EQ(socketErrorText("Connection refused", 10061, "connect"),
              "Windows ソケットエラー： Connection refused (10061) [API 'connect']");
    EXPECT_EQ(indexOutOfRangeText(-1), "リストのインデックスが範囲を超えています (-1)");
    EXPECT_EQ(notIntegerText("x y"), "'x y' は整数ではありません");
    // The text ends in ')', which sorts below '.', so withFullStop leaves it unchanged.
    EXPECT_EQ(withFullStop(lineTooLongText(65536)), "行が長すぎます (最大 65536 バイト)");
}

} // namespace
} // namespace tablelink
