/*
 * Runs a Station over the doubles of StationRig and checks what it leaves in its state, on the
 * sockets and in its alerts when a mode opens, fails, sends or ends. Each test builds its own rig,
 * raises the socket events by hand and then reads the timeline, the recorded errors or the chat
 * log. The parameterized tests take a failure or a typed line as data, so one body covers both the
 * server and the client side.
 */
#include "station_rig.h"

#include "core/base/error_texts.h"
#include "core/wire/closed_message.h"
#include "core/wire/message_framer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;

TEST(Station, OpeningTheServerAbandonsAPendingClientAttempt) {
    fakes::StationRig rig;
    rig.station.openClient("127.0.0.1", 2000);
    ASSERT_TRUE(rig.client.pending());

    rig.station.openServer(2001);

    // The pending attempt has to be closed before the server opens. The whole call list is
    // compared, so a swapped order or a second close fails too.
    EXPECT_EQ(rig.timeline.calls,
              (Rows{"client.open 127.0.0.1:2000", "client.close", "server.open 2001"}));
    EXPECT_FALSE(rig.client.pending());
    EXPECT_EQ(rig.state().mode(), StationMode::Server);
    EXPECT_TRUE(rig.alerts.shown.empty());
}

// The double's open fails with text; shown is the one entry then expected in the alerts, closing
// full stop included.
struct OpenFailureCase {
    const char* name;
    bool server;
    std::string text;
    std::string shown;
};

class StationOpenFailure : public testing::TestWithParam<OpenFailureCase> {};

TEST_P(StationOpenFailure, IsReportedWithTheFullStopRuleAndLeavesModeNone) {
    const OpenFailureCase& c = GetParam();
    fakes::StationRig rig;
    if (c.server) {
        rig.server.failOpenWith(c.text);
        rig.station.openServer(2000);
    } else {
        rig.client.failOpenWith(c.text);
        // The host is empty in both client cases. ConnectFailsAtOnce still expects the connect
        // error, so the report must come from the text given to the double and not from a check of
        // the host.
        rig.station.openClient("", 2000);
    }
    EXPECT_EQ(rig.alerts.errors, Rows{c.shown});
    EXPECT_EQ(rig.state().mode(), StationMode::None);
    EXPECT_TRUE(rig.userList().empty());
    EXPECT_TRUE(rig.rowSeats().empty());
    // With no row left to point to, the game master's index is -1.
    EXPECT_EQ(rig.state().gmIndex(), -1);
    EXPECT_FALSE(rig.state().gmRights());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StationOpenFailure,
    testing::Values(
        OpenFailureCase{"PortTaken", true, socketErrorText("Address already in use", 10048, "bind"),
                        "Windows ソケットエラー： Address already in use (10048) [API 'bind']."},
        OpenFailureCase{"NoSocket", true, std::string(kSocketCreateFailedText),
                        "ソケットが作成できません."},
        OpenFailureCase{"NoAddress", false, std::string(kNoAddressText),
                        "アドレスが指定されていません."},
        OpenFailureCase{"ConnectFailsAtOnce", false,
                        socketErrorText("Network is unreachable", 10051, "connect"),
                        "Windows ソケットエラー： Network is unreachable (10051) [API "
                        "'connect']."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Station, AFailedSendOrReceiveOfTheClientIsReportedAfterItsCleanUp) {
    fakes::StationRig rig;
    rig.station.openClient("127.0.0.1", 2000);
    rig.client.raiseConnect();
    // Gives the client rows, so that the empty list at the end shows the clean-up and not a list
    // that was never filled.
    rig.client.deliver(R"(UserList,"GM,User 1")");
    rig.client.raiseDisconnect();

    rig.station.clientFailed({"recv", 10054, "Connection reset by peer"});

    EXPECT_EQ(rig.alerts.errors,
              Rows{"Windows ソケットエラー： Connection reset by peer (10054) [API 'recv']."});
    EXPECT_EQ(rig.state().mode(), StationMode::None);
    EXPECT_TRUE(rig.userList().empty());
}

TEST(Station, GameMasterScreenRequestOutlivesTheRights) {
    fakes::StationRig rig;
    rig.station.openServer(2000);
    rig.station.toggleGameMasterScreen();
    // The request and the rights are separate: leave() takes the rights and keeps the request,
    // which gmScreenClosed() then clears.
    rig.station.leave();
    EXPECT_TRUE(rig.state().gmScreenRequested());
    EXPECT_FALSE(rig.state().gmRights());
    rig.station.gmScreenClosed();
    EXPECT_FALSE(rig.state().gmScreenRequested());
}

// The station decides once whether a line can go: the current connection must carry what was
// typed in its code page, and the message must fit the maximum as the wire counts it.
struct SendCase {
    const char* name;
    bool server;
    std::string typed;
    bool sent;
    std::string notice; // the own log's last line when refused for the code page
    std::string error;  // the report when refused for its size
    // GoogleTest prints a failing case through this, so the log shows the name and not a line of
    // the maximum size.
    friend void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }
};

class StationSend : public testing::TestWithParam<SendCase> {};

TEST_P(StationSend, ALineGoesOnlyWhenTheConnectionCarriesItAndItFits) {
    const SendCase& c = GetParam();
    fakes::StationRig rig;
    // A code page without the four-byte characters of UTF-8, each counted as two bytes there.
    const auto noEmoji = [](std::string_view text, WireCharset) {
        // 0xF0 leads a four-byte character such as F0 9F 98 80. The kana E3 81 82 does not contain
        // it and passes.
        return text.find('\xF0') == std::string_view::npos;
    };
    rig.server.setWire(WireCharset::ShiftJis, noEmoji);
    rig.client.setWire(WireCharset::ShiftJis, noEmoji);
    rig.station.setOwnUserName("Ann");
    if (c.server) {
        rig.station.openServer(2000);
        rig.join("7", "Bob");
    } else {
        rig.station.openClient("127.0.0.1", 2000);
        rig.client.raiseConnect();
    }
    // join() has emptied the timeline's events, so the server case compares them whole. The client
    // may have written on connecting, so its writes are counted from here.
    const std::size_t before = c.server ? 0 : rig.client.writes().size();
    const std::size_t logged = rig.state().chatLines().size();

    EXPECT_EQ(rig.station.sendChatLine(c.typed), c.sent);

    // The text stays UTF-8 here although the wire is set to Shift-JIS: the doubles record a
    // message in that form.
    const std::string message = encodeClosedMessage("Message", "Ann : " + c.typed);
    if (c.server) {
        EXPECT_EQ(rig.timeline.events, c.sent ? Rows{"7 <- " + message} : Rows{});
    } else {
        ASSERT_EQ(rig.client.writes().size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_TRUE(rig.client.writes().back() == message) << "sent as encoded";
        }
    }
    if (!c.notice.empty()) {
        ASSERT_EQ(rig.state().chatLines().size(), logged + 1);
        EXPECT_EQ(rig.state().chatLines().back().text, c.notice);
        EXPECT_EQ(rig.state().chatLines().back().kind, LogLineKind::Notice);
    }
    // Checked in every case: a refusal for the code page gives a notice and no error.
    EXPECT_EQ(rig.alerts.errors, c.error.empty() ? Rows{} : Rows{c.error});
}

// The closed form around "Ann : " is ASCII, one byte each; kana count two bytes each on the wire.
const std::size_t kanaThatFit =
    (MessageFramer::MaxMessageBytes - encodeClosedMessage("Message", "Ann : ").size()) / 2;
// Three bytes in UTF-8, two in Shift-JIS, so a line counted in UTF-8 would be refused too early.
// The division above rounds down: with 101 bytes free, 50 kana take 100 and go, 51 take 102 and
// are refused.
const std::string kana = "\xE3\x81\x82";

std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i)
        all += text;
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StationSend,
    testing::Values(SendCase{"ClientCarried", false, "hello " + kana, true, "", ""},
                    SendCase{"ServerCarried", true, "hello " + kana, true, "", ""},
                    SendCase{"ClientNotCarried", false, "smile \xF0\x9F\x98\x80", false,
                             "shift-jis で送れない文字があります。送信しませんでした", ""},
                    SendCase{"ServerNotCarried", true, "smile \xF0\x9F\x98\x80", false,
                             "shift-jis で送れない文字があります。送信しませんでした", ""},
                    SendCase{"AtTheMaximumOnTheWire", false, repeated(kana, kanaThatFit), true, "",
                             ""},
                    SendCase{"PastTheMaximumOnTheWire", false, repeated(kana, kanaThatFit + 1),
                             false, "", lineTooLongText(MessageFramer::MaxMessageBytes)}),
    [](const auto& info) { return std::string(info.param.name); });

// A station set to one code page that reads the other's bytes names it once, with the fix, in
// its own log: the server about the participant, a client about its server, each connection once.
const std::string kGreetingSjis = "\x89\xD4\x8E\x71 : \x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD";
// What a Shift-JIS station is handed for a UTF-8 "花子 : こんにちは": "90 20" has no reading.
const std::string kUtf8ReadAsSjis = "\xE9\x97\x83\xEF\xBD\xB1\xE8\x9F\x84\xEF\xBF\xBD : hi";

std::size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

TEST(Station, AServerNamesAParticipantWhoWritesAnotherCodePageOnce) {
    fakes::StationRig rig;
    rig.station.setOwnUserName("GM");
    rig.station.openServer(2000);
    fakes::FakeConnection& taro = rig.join("7", "Taro");
    // 0x89 cannot begin a UTF-8 character, so the greeting has no reading for this server, while
    // the ASCII "Taro : " reads the same in both code pages.
    for (int i = 0; i < 2; ++i)
        rig.server.deliver(taro, encodeClosedMessage("Message", "Taro : " + kGreetingSjis));
    rig.join("8", "Bob");
    const std::string notice =
        "Taro の文字は utf-8 として読めません。Taro は shift-jis で接続しているようです: Taro "
        "の接続ダイアログの Code page (--encoding) を utf-8 にして接続し直してもらってください";
    EXPECT_EQ(countOf(rig.state().chatLog(), notice), 1u);
    EXPECT_EQ(rig.alerts.errors, Rows{});
}

TEST(Station, AClientNamesItsServerWritingAnotherCodePageOncePerConnection) {
    fakes::StationRig rig;
    rig.client.setWire(WireCharset::ShiftJis);
    rig.station.setOwnUserName("Ann");
    const std::string notice =
        "サーバーの文字は shift-jis として読めません。このテーブルは utf-8 のようです: "
        "接続ダイアログの Code page (--encoding) を utf-8 にして接続し直してください";
    for (std::size_t connection = 1; connection <= 2; ++connection) {
        rig.station.openClient("127.0.0.1", 2000);
        rig.client.raiseConnect();
        rig.client.deliver("Message", "GM : hello");
        // ASCII adds no notice. The count is 0 in the first turn and 1 in the second, because the
        // chat log keeps its lines across leave().
        EXPECT_EQ(countOf(rig.state().chatLog(), notice), connection - 1);
        rig.client.deliver("Message", kUtf8ReadAsSjis);
        // The repeated line must add nothing: the count goes from 0 to 1 on the first connection
        // and from 1 to 2 on the second.
        rig.client.deliver("Message", kUtf8ReadAsSjis);
        EXPECT_EQ(countOf(rig.state().chatLog(), notice), connection);
        rig.station.leave();
    }
}

} // namespace
} // namespace tablelink
