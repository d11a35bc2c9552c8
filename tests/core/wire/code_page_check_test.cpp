#include "core/wire/code_page_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tablelink {
namespace {

// "花子 : こんにちは" as each code page writes it, and what a station set to the other code page
// is handed for it: over UTF-8 the Shift-JIS bytes as they came, over Shift-JIS the UTF-8 bytes
// decoded as Shift-JIS ("闃ｱ蟄� : 縺薙ｓ縺ｫ縺｡縺ｯ", where "90 20" has no reading).
const std::string kGreetingUtf8 = "\xE8\x8A\xB1\xE5\xAD\x90 : "
                                  "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF";
const std::string kGreetingSjis = "\x89\xD4\x8E\x71 : \x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD";
const std::string kUtf8ReadAsSjis = "\xE9\x97\x83\xEF\xBD\xB1\xE8\x9F\x84\xEF\xBF\xBD : "
                                    "\xE7\xB8\xBA\xE8\x96\x99\xEF\xBD\x93\xE7\xB8\xBA\xEF\xBD\xAB"
                                    "\xE7\xB8\xBA\xEF\xBD\xA1\xE7\xB8\xBA"
                                    "\xEF\xBD\xAF";
const std::string kReplacement = "\xEF\xBF\xBD";

struct CheckCase {
    const char* name;
    WireCharset chosen;
    std::string read;
    bool other;
    std::optional<std::string> wire = std::nullopt; // over UTF-8: what was read
};

// The UTF-8 of "こんにちは", whose every byte a Shift-JIS station reads: "縺薙ｓ縺ｫ縺｡縺ｯ".
const std::string kHelloUtf8 = "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF";

TEST(CodePageCheck, TellsTheOtherCodePageByBytesWithoutAReading) {
    const CheckCase cases[] = {
        {"Shift-JIS at a UTF-8 station", WireCharset::Utf8, kGreetingSjis, true},
        {"UTF-8 at a UTF-8 station", WireCharset::Utf8, kGreetingUtf8, false},
        {"a server's U+FFFD for what it could not read", WireCharset::Utf8, kReplacement + " : hi",
         false},
        {"a message cut inside its last character", WireCharset::Utf8,
         kGreetingUtf8.substr(0, kGreetingUtf8.size() - 1), false},
        {"a lone byte of Shift-JIS's half-width katakana", WireCharset::Utf8, "Taro : \xB1", true},
        {"ASCII reads the same in both", WireCharset::Utf8, "Taro : hello", false},
        {"a byte neither code page has", WireCharset::Utf8, "Taro : \xFF", false},
        {"a Shift-JIS lead byte without its second", WireCharset::Utf8, "Taro : \x82 !", false},
        // Half-width kana that pair up as UTF-8 Latin letters ("ﾃｽ" is "ý"): too rare to tell
        // from the accented letters of real UTF-8, which read as half-width kana too.
        {"Shift-JIS that reads as UTF-8 Latin", WireCharset::Utf8, "Taro : \xC3\xBD", false},
        {"UTF-8 at a Shift-JIS station", WireCharset::ShiftJis, kUtf8ReadAsSjis, true,
         kGreetingUtf8},
        {"UTF-8 read as Shift-JIS to the last byte", WireCharset::ShiftJis,
         "\xE7\xB8\xBA\xE8\x96\x99\xEF\xBD\x93\xE7\xB8\xBA\xEF\xBD\xAB\xE7\xB8\xBA\xEF\xBD\xA1"
         "\xE7\xB8\xBA\xEF\xBD\xAF",
         true, kHelloUtf8},
        {"the same, cut inside its last character", WireCharset::ShiftJis, "\xE7\xB8\xBA", true,
         kHelloUtf8.substr(0, 5)},
        {"Shift-JIS at a Shift-JIS station", WireCharset::ShiftJis, kGreetingUtf8, false,
         kGreetingSjis},
        {"Shift-JIS half-width kana that read as UTF-8 Latin", WireCharset::ShiftJis,
         "Taro : \xEF\xBE\x83\xEF\xBD\xBD", false, "Taro : \xC3\xBD"},
        {"UTF-8 kanji without a kana", WireCharset::ShiftJis, "\xE9\x80\xA3", false,
         "\xE4\xBA\x86"},
        {"a Shift-JIS end that cannot tell its bytes", WireCharset::ShiftJis, "\xE7\xB8\xBA",
         false},
        // What a Shift-JIS server sends for a character it has no form for.
        {"a question mark", WireCharset::ShiftJis, "Taro : ?", false, "Taro : ?"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> wire = c.chosen == WireCharset::Utf8 ? c.read : c.wire;
        EXPECT_EQ(
            readsAsOtherCodePage(c.read, c.chosen,
                                 wire ? std::optional<std::string_view>(*wire) : std::nullopt),
            c.other);
    }
}

TEST(CodePageCheck, AWatchTellsOnlyTheFirstMismatch) {
    const WireEnd utf8;
    CodePageWatch watch(WireCharset::Utf8);
    EXPECT_FALSE(watch.firstMismatch("Taro : hello", utf8));
    EXPECT_TRUE(watch.firstMismatch(kGreetingSjis, utf8));
    EXPECT_FALSE(watch.firstMismatch(kGreetingSjis, utf8));
}

} // namespace
} // namespace tablelink
