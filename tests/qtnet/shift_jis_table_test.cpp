// A table that speaks Shift-JIS: tablelink stations set to it, and a raw peer that sends and
// reads the bytes a Windows station would, all reading each other's Japanese.
#include "net_test_support.h"

#include "core/wire/closed_message.h"
#include "core/wire/code_page_check.h"
#include "core/wire/comma_text.h"
#include "core/wire/message_framer.h"
#include "qtnet/wire_code_page.h"

#include <gtest/gtest.h>

namespace tablelink::test {
namespace {

using Names = std::vector<std::string>;

// Japanese in both code pages: "太郎", "花子", "こんにちは", "ありがとう".
const std::string kTaroUtf8 = "\xE5\xA4\xAA\xE9\x83\x8E";
const std::string kTaroSjis = "\x91\xBE\x98\x59";
const std::string kHanakoUtf8 = "\xE8\x8A\xB1\xE5\xAD\x90";
const std::string kHanakoSjis = "\x89\xD4\x8E\x71";
const std::string kHelloUtf8 = "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF";
const std::string kHelloSjis = "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD";
const std::string kThanksUtf8 = "\xE3\x81\x82\xE3\x82\x8A\xE3\x81\x8C\xE3\x81\xA8\xE3\x81\x86";
const std::string kThanksSjis = "\x82\xA0\x82\xE8\x82\xAA\x82\xC6\x82\xA4";

bool haveShiftJis() {
    return isTextEncodingAvailable(WireCharset::ShiftJis);
}

QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// `gm` serves a table on Shift-JIS as `name`.
void serveOnShiftJis(TestStation& gm, const std::string& name = "GM") {
    gm.serverSocket().setWireEncoding(WireCharset::ShiftJis);
    gm.station().setOwnUserName(name);
    gm.station().openServer(0);
}

// `hanako` joins the table at `port` on Shift-JIS as 花子.
void joinOnShiftJis(StationThread& hanako, quint16 port) {
    hanako.with([&](TestStation& s) {
        s.clientSocket().setWireEncoding(WireCharset::ShiftJis);
        s.station().setOwnUserName(kHanakoUtf8);
        s.station().openClient("127.0.0.1", port);
    });
}

TEST(WireCodePage, ShiftJisCutAnywhereBetweenReadsArrivesWhole) {
    if (!haveShiftJis())
        GTEST_SKIP() << "no Shift-JIS converter";
    const std::string wire = "Message,\"" + kTaroSjis + " : " + kHelloSjis + "\"";
    const std::string station = "Message,\"" + kTaroUtf8 + " : " + kHelloUtf8 + "\"";
    for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
        WireCodePage page(WireCharset::ShiftJis);
        QByteArray got = page.incoming(bytes(wire.substr(0, cut)));
        got += page.incoming(bytes(wire.substr(cut)));
        EXPECT_EQ(got.toStdString(), station) << "cut at " << cut;
    }
}

TEST(WireCodePage, UndecodableBytesBecomeReplacementsAndUnencodableCharactersQuestionMarks) {
    if (!haveShiftJis())
        GTEST_SKIP() << "no Shift-JIS converter";
    WireCodePage page(WireCharset::ShiftJis);
    EXPECT_EQ(page.incoming(bytes("a\x80"
                                  "b\xFD"))
                  .toStdString(),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    // U+FFFD and an emoji have no Shift-JIS form.
    EXPECT_EQ(page.outgoing(kHanakoUtf8 + "\xEF\xBF\xBD\xF0\x9F\x98\x80!"), kHanakoSjis + "?"
                                                                                          "?!");
    WireCodePage utf8;
    EXPECT_EQ(utf8.incoming(bytes("\x80")), bytes("\x80")) << "UTF-8 passes bytes as they are";
    EXPECT_EQ(utf8.outgoing("\xFF"), "\xFF");
}

// The server on the test thread, a tablelink client on its own thread and a raw Windows-like
// peer, all on Shift-JIS.
// A Shift-JIS station names UTF-8 that reads as Shift-JIS to the last byte as well as UTF-8
// that leaves a byte unread, and never a table's ordinary Shift-JIS, half-width kana and
// second-level kanji included. Read as a station reads them: the bytes through the connection's
// code page, what they were on the wire from what was read.
TEST(WireCodePage, AShiftJisStationTellsUtf8FromOrdinaryShiftJis) {
    if (!haveShiftJis())
        GTEST_SKIP() << "no Shift-JIS converter";
    const char* lines[] = {
        "GM : よろしくお願いします",
        "花子 : 2D6を振ります",
        "太郎 : 了解です！",
        "GM : では、探索者の皆さんは古びた洋館の前に立っています。",
        "花子 : ｷﾀ━━━(ﾟ∀ﾟ)━━━!!",
        "太郎 : ﾜﾛﾀ",
        "花子 : ﾃｽﾄ",
        "太郎 : ｵﾏｴﾓﾅｰ (´・ω・｀)",
        "花子 : ＳＡＮチェックお願いします",
        "GM : 【目星】で判定してください",
        "太郎 : 「ここは……どこだ？」",
        "GM : 1D100<=65 ＞ 42 ＞ 成功",
        "太郎 : 鬱蒼とした森を進む",
        "花子 : 齟齬がありますね",
        "GM : 以上でセッション終了です。お疲れさまでした！",
        "花子 : 〒〓※♪",
        "こんにちは",
        "お疲れさまでした",
        "はい",
        "ありがとう",
    };
    const WireCharset sjis = WireCharset::ShiftJis;
    int utf8ReadWhole = 0;
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const std::optional<std::string> wire = encodeText(QString::fromUtf8(line), sjis);
        ASSERT_TRUE(wire.has_value());
        WireCodePage page(sjis);
        const QByteArray read = page.incoming(bytes(*wire));
        const std::string text = read.toStdString();
        EXPECT_EQ(page.outgoing(text), *wire) << "the bytes come back from what was read";
        EXPECT_FALSE(readsAsOtherCodePage(text, sjis, *wire)) << "Shift-JIS";

        WireCodePage other(sjis);
        const std::string misread = other.incoming(QByteArray(line)).toStdString();
        const std::string back = other.outgoing(misread);
        if (misread.find("\xEF\xBF\xBD") == std::string::npos) {
            ++utf8ReadWhole;
            // All but a last byte that Shift-JIS takes for a lead byte, which waits for the next.
            EXPECT_EQ(std::string_view(line).substr(0, back.size()), back);
            EXPECT_GE(back.size() + 1, std::string_view(line).size());
        }
        EXPECT_TRUE(readsAsOtherCodePage(misread, sjis, back)) << "UTF-8";
    }
    EXPECT_GE(utf8ReadWhole, 2) << "the lines that used to pass unnamed";
}

TEST(ShiftJisTable, StationsAndAWindowsPeerReadEachOthersJapanese) {
    if (!haveShiftJis())
        GTEST_SKIP() << "no Shift-JIS converter";
    TestStation gm;
    serveOnShiftJis(gm);
    ASSERT_EQ(gm.state().mode(), StationMode::Server);
    const quint16 port = gm.serverSocket().localPort();

    RawPeer windows(port);
    ASSERT_TRUE(windows.connected());
    ASSERT_TRUE(windows.send("AddUser," + kTaroSjis));
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 2; }));
    EXPECT_EQ(gm.state().userList().at(1), kTaroUtf8) << "the name survives the server's checks";

    StationThread hanako;
    joinOnShiftJis(hanako, port);
    const Names everyone{"GM", kTaroUtf8, kHanakoUtf8};
    ASSERT_TRUE(waitUntil([&] { return hanako.users() == everyone; }));
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().rows() == everyone; }));

    ASSERT_TRUE(windows.send("Message,\"" + kTaroSjis + " : " + kHelloSjis + "\""));
    const std::string taroLine = kTaroUtf8 + " : " + kHelloUtf8;
    EXPECT_TRUE(waitUntil([&] {
        const Names log = hanako.chatLog();
        return !log.empty() && log.back() == taroLine;
    }));
    hanako.with([&](TestStation& s) { return s.station().sendChatLine(kThanksUtf8); });
    const std::string hanakoLine = kHanakoUtf8 + " : " + kThanksUtf8;
    EXPECT_TRUE(waitUntil([&] {
        return windows.received().find(kHanakoSjis + " : " + kThanksSjis) != std::string::npos;
    })) << "the Windows peer reads Shift-JIS";
    EXPECT_EQ(windows.received().find(kHanakoUtf8), std::string::npos) << "no UTF-8 on its wire";
    EXPECT_NE(windows.received().find(kTaroSjis), std::string::npos) << "its own line comes back";
    const Names gmLog = gm.state().chatLog();
    EXPECT_NE(std::find(gmLog.begin(), gmLog.end(), taroLine), gmLog.end());
    EXPECT_NE(std::find(gmLog.begin(), gmLog.end(), hanakoLine), gmLog.end());
}

// A byte that Shift-JIS cannot decode goes on as '?', so the name with it is the name with '?'
// at every Shift-JIS station, and the server too must see it so.
TEST(ShiftJisTable, UndecodableBytesNeverMakeASecondCopyOfAName) {
    if (!haveShiftJis())
        GTEST_SKIP() << "no Shift-JIS converter";
    TestStation gm;
    serveOnShiftJis(gm, "GM\xF0\x9F\x98\x80"); // an emoji has no Shift-JIS form
    const quint16 port = gm.serverSocket().localPort();
    RawPeer first(port);
    ASSERT_TRUE(first.send("AddUser,Who?\n"));
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 2; }));
    RawPeer second(port);
    ASSERT_TRUE(second.send("AddUser,Who\xFF\n"));
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 3; }));
    RawPeer third(port);
    ASSERT_TRUE(third.send("AddUser,GM?\n"));
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 4; }));

    const Names rows{"GM?", "Who?", "Who? (2)", "GM? (2)"};
    EXPECT_EQ(gm.state().userList().rows(), rows);
    EXPECT_TRUE(waitUntil([&] {
        return third.received().find(encodeClosedMessage("UserList", encodeCommaText(rows))) !=
               std::string::npos;
    })) << third.received();
}

struct KanaCase {
    const char* name;
    std::size_t wireBytes; // of the Windows peer's message, up to its closing quote
    bool arrives;
};

void PrintTo(const KanaCase& c, std::ostream* os) {
    *os << c.name;
}

class ShiftJisLineSize : public ::testing::TestWithParam<KanaCase> {};

// Half-width kana are one byte each on a Shift-JIS wire and three in UTF-8: the maximum holds for
// the bytes on the wire, at the server and at a client on the same code page.
TEST_P(ShiftJisLineSize, HalfWidthKanaCountAsTheyWereOnTheWire) {
    if (!haveShiftJis())
        GTEST_SKIP() << "no Shift-JIS converter";
    TestStation gm;
    serveOnShiftJis(gm);
    const quint16 port = gm.serverSocket().localPort();
    StationThread hanako;
    joinOnShiftJis(hanako, port);
    RawPeer windows(port);
    ASSERT_TRUE(windows.send("AddUser," + kTaroSjis));
    const Names everyone{"GM", kHanakoUtf8, kTaroUtf8};
    ASSERT_TRUE(waitUntil([&] { return hanako.users() == everyone; }));

    const std::string head = "Message,\"" + kTaroSjis + " : ";
    const std::size_t kana = GetParam().wireBytes - head.size() - 1;
    std::string kanaUtf8;
    for (std::size_t i = 0; i < kana; ++i)
        kanaUtf8 += "\xEF\xBD\xB1"; // U+FF71, 0xB1 in Shift-JIS
    const std::string next = "Message,\"" + kTaroSjis + " : " + kHelloSjis + "\"";
    ASSERT_TRUE(windows.send(head + std::string(kana, '\xB1') + "\"" + next));

    const std::string line = kTaroUtf8 + " : " + kanaUtf8;
    const std::string nextLine = kTaroUtf8 + " : " + kHelloUtf8;
    const Names expected = GetParam().arrives ? Names{line, nextLine} : Names{nextLine};
    ASSERT_TRUE(waitUntil([&] {
        const Names log = hanako.chatLog();
        return !log.empty() && log.back() == nextLine;
    }));
    EXPECT_EQ(hanako.chatLog(), expected);
    EXPECT_EQ(gm.state().chatLog(), expected);
}

// A station on Shift-JIS refuses a typed line by the size its message has on the wire.
TEST(ShiftJisTable, TypedKanaAreRefusedOnlyPastTheMaximumOnTheWire) {
    if (!haveShiftJis())
        GTEST_SKIP() << "no Shift-JIS converter";
    TestStation gm;
    serveOnShiftJis(gm);
    StationThread hanako;
    joinOnShiftJis(hanako, gm.serverSocket().localPort());
    ASSERT_TRUE(waitUntil([&] { return gm.state().userList().size() == 2; }));

    // Message,"花子 : " and the closing quote and line feed: 18 bytes in Shift-JIS.
    const std::size_t kana = MessageFramer::MaxMessageBytes - 18;
    std::string typed;
    for (std::size_t i = 0; i < kana; ++i)
        typed += "\xEF\xBD\xB1"; // U+FF71
    EXPECT_FALSE(hanako.with([&](TestStation& s) {
        return s.station().sendChatLine(typed + "\xEF\xBD\xB1");
    })) << "one byte over the maximum on the wire";
    EXPECT_TRUE(hanako.with([&](TestStation& s) { return s.station().sendChatLine(typed); }));
    const std::string line = kHanakoUtf8 + " : " + typed;
    ASSERT_TRUE(waitUntil([&] { return !gm.state().chatLog().empty(); }));
    EXPECT_EQ(gm.state().chatLog(), Names{line});
    EXPECT_TRUE(waitUntil([&] { return hanako.chatLog() == Names{line}; }));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ShiftJisLineSize,
    ::testing::Values(KanaCase{"AtTheMaximum", MessageFramer::MaxMessageBytes, true},
                      KanaCase{"PastTheMargin", MessageFramer::MaxHeldBytes + 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tablelink::test
