// The station's code pages: Japanese texts both ways, the Windows forms of Shift-JIS, and bytes or
// texts that have no form.
#include "qtnet/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace tablelink {
namespace {

std::string hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

struct Encoded {
    const char* text;  // UTF-8 in the source
    const char* bytes; // as a Windows station writes it in code page 932
};

// 0x5C and 0x7E stay ASCII, 0x8160 is U+FF5E and the NEC row 13 is there: code page 932, not the
// JIS table of the same name.
constexpr Encoded kShiftJisForms[] = {
    {"ひらがな", "\x82\xd0\x82\xe7\x82\xaa\x82\xc8"},
    {"漢字", "\x8a\xbf\x8e\x9a"},
    {"半角ｶﾅ", "\x94\xbc\x8a\x70\xb6\xc5"},
    {"①", "\x87\x40"},
    {"～", "\x81\x60"},
    {"㈱", "\x87\x8a"},
    {"ⅰ", "\xfa\x40"},
    {"C:\\table~1", "C:\\table~1"},
    {"Player花子, ok", "Player\x89\xd4\x8e\x71, ok"},
    // Windows keeps the control codes that IBM code pages swap.
    {"\x1a\x1c\x7f", "\x1a\x1c\x7f"},
};

TEST(TextEncodingShiftJis, EncodesJapaneseAsCodePage932AndBack) {
    ASSERT_TRUE(isTextEncodingAvailable(WireCharset::ShiftJis));
    for (const Encoded& c : kShiftJisForms) {
        const QString text = QString::fromUtf8(c.text);
        const std::optional<std::string> bytes = encodeText(text, WireCharset::ShiftJis);
        ASSERT_TRUE(bytes.has_value()) << c.text;
        EXPECT_EQ(hex(*bytes), hex(c.bytes)) << c.text;
        EXPECT_EQ(decodeText(c.bytes, WireCharset::ShiftJis), text) << c.text;
    }
}

TEST(TextEncodingShiftJis, DecodesTheNecSelectedIbmRowsThatWindowsWrites) {
    EXPECT_EQ(decodeText("\xed\x40\x87\x54\xfa\x58", WireCharset::ShiftJis),
              QString::fromUtf8("纊Ⅰ㈱"));
}

TEST(TextEncodingUtf8, JapaneseTextsRoundTrip) {
    for (const Encoded& c : kShiftJisForms) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(encodeText(text, WireCharset::Utf8), std::string(c.text)) << c.text;
        EXPECT_EQ(decodeText(c.text, WireCharset::Utf8), text) << c.text;
    }
}

struct Undecodable {
    WireCharset encoding;
    std::string bytes;
    const char* shown;
};

TEST(WireCharset, BytesThatDoNotDecodeShowAsReplacementCharacters) {
    const Undecodable cases[] = {
        {WireCharset::ShiftJis, "\x80", "\uFFFD"},
        {WireCharset::ShiftJis, "a\xa0z", "a\uFFFDz"},
        {WireCharset::ShiftJis, "\xfd\xfe\xff", "\uFFFD\uFFFD\uFFFD"},
        {WireCharset::ShiftJis, "\x85\x40!", "\uFFFD!"},               // a pair with no character
        {WireCharset::ShiftJis, "\x82 \x82\x1a", "\uFFFD \uFFFD\x1a"}, // lead bytes, no trail
        {WireCharset::ShiftJis, "\x82\xa0\x82", "あ\uFFFD"},           // cut off at the end
        {WireCharset::ShiftJis, "\x8a", "\uFFFD"},
        {WireCharset::Utf8, "a\xffz", "a\uFFFDz"},
        {WireCharset::Utf8, "\xe6\xbc\xa2\xe5\xad", "漢\uFFFD\uFFFD"}, // cut off; Qt: one per byte
        {WireCharset::Utf8, "\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},     // an encoded surrogate
    };
    for (const Undecodable& c : cases) {
        const QString shown = decodeText(c.bytes, c.encoding);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << hex(c.bytes);
    }
    EXPECT_EQ(decodeText(std::string("\x00\x82", 2), WireCharset::ShiftJis),
              QString(QChar(0)) + QChar(0xFFFD));
}

// ICU marks some undecodable bytes with U+001A; none may pass for the control code it is not.
TEST(TextEncodingShiftJis, EveryTwoBytesDecodeWithoutStrayControlCodes) {
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const char bytes[] = {static_cast<char>(first), static_cast<char>(second)};
            const QString text = decodeText(std::string_view(bytes, 2), WireCharset::ShiftJis);
            ASSERT_FALSE(text.isEmpty());
            for (QChar c : text) {
                if (c.unicode() < 0x80) {
                    ASSERT_TRUE(c.unicode() == first || c.unicode() == second)
                        << hex(std::string_view(bytes, 2));
                }
            }
        }
    }
}

TEST(WireCharset, TextWithoutAFormIsRefused) {
    struct Case {
        WireCharset encoding;
        QString text;
    };
    const Case cases[] = {
        {WireCharset::ShiftJis, QString::fromUtf8("😀")},
        {WireCharset::ShiftJis, QString::fromUtf8("한국어")},
        {WireCharset::ShiftJis, QString::fromUtf8("漢字と한")},
        {WireCharset::ShiftJis, QString::fromUtf8("¥100")}, // Windows would send 0x5C instead
        {WireCharset::ShiftJis, QString(QChar(0xD800)) + QLatin1Char('a')},
        {WireCharset::Utf8, QString(QChar(0xDC00)) + QLatin1Char('a')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeText(c.text, c.encoding), std::nullopt) << c.text.toStdString();
    EXPECT_EQ(encodeText(QString::fromUtf8("😀한"), WireCharset::Utf8), "😀한");
}

TEST(WireCharset, NamesOfTheSettingAndTheCommandLine) {
    for (WireCharset encoding : {WireCharset::Utf8, WireCharset::ShiftJis})
        EXPECT_EQ(textEncodingFromName(textEncodingName(encoding)), encoding);
    EXPECT_EQ(textEncodingName(WireCharset::Utf8), "utf-8");
    EXPECT_EQ(textEncodingName(WireCharset::ShiftJis), "shift-jis");
    EXPECT_EQ(textEncodingFromName("Shift-JIS"), WireCharset::ShiftJis);
    for (const char* unknown : {"", "utf8", "shift_jis", "cp932", "utf-8 "})
        EXPECT_EQ(textEncodingFromName(unknown), std::nullopt) << unknown;
}

} // namespace
} // namespace tablelink
