/*
 * Checks what exportLog makes of a list of log lines, as a web page and as plain text. Small
 * helpers cut the page into its paragraphs or its heading, so that most tests compare short pieces
 * with exact markup. For lines full of markup, pageProblem walks the whole page with a strict
 * little parser, and xmllint repeats the check where it is installed. The remaining tests cover
 * time stamps, speaker colours, right-to-left text, whispers and the choice of format from a file
 * name.
 */
#include "core/log/log_export.h"
#include "core/log/speaker_colour.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace tablelink {
namespace {

constexpr LocalTime At{2026, 12, 22, 21, 4, 7};

// appendHtmlText adds to a string it is given; this starts from an empty one, so that a case can
// compare the whole result.
std::string html(std::string_view bytes) {
    std::string out;
    appendHtmlText(out, bytes);
    return out;
}

struct EscapeCase {
    const char* name;
    std::string bytes;
    std::string expected;
    friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }
};

class HtmlText : public testing::TestWithParam<EscapeCase> {};

// Text that already looks like an entity is escaped again, so "&amp;" turns into "&amp;amp;" and a
// reader sees what was typed.
TEST_P(HtmlText, IsNeverMarkup) {
    EXPECT_EQ(html(GetParam().bytes), GetParam().expected);
}

// The Controls case passes its length, 6, because the bytes include a NUL at which a plain literal
// would end. The newline, the NUL and the escape byte each become one space. A byte that is not
// UTF-8 becomes U+FFFD, and the < after it is still escaped.
INSTANTIATE_TEST_SUITE_P(
    Bytes, HtmlText,
    testing::Values(EscapeCase{"Tag", "<script>alert(1)</script>",
                               "&lt;script&gt;alert(1)&lt;/script&gt;"},
                    EscapeCase{"Ampersand", "a & b &amp;", "a &amp; b &amp;amp;"},
                    EscapeCase{"Quotes", "\"x\" 'y'", "&quot;x&quot; &#39;y&#39;"},
                    EscapeCase{"Controls", std::string("a\nb\0c\x1b", 6), "a b c "},
                    EscapeCase{"NotUtf8", "\xFF<", "\xEF\xBF\xBD&lt;"},
                    EscapeCase{"Japanese", "アリス", "アリス"}),
    [](const auto& info) { return std::string(info.param.name); });

// Asks the real function for the index, so the expected markup follows the hash and no colour
// number is written into the tests.
std::string speakerClass(std::string_view name) {
    return "c" + std::to_string(speakerColourIndex(name));
}

// The body lines of a page, one <p> each.
std::vector<std::string> bodyLines(const std::string& page) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while ((at = page.find("<p", at)) != std::string::npos) {
        // Relies on each paragraph taking up one line of the page. Without a final newline, end is
        // npos: the rest of the page is taken, and the next search finds nothing.
        const std::size_t end = page.find('\n', at);
        lines.push_back(page.substr(at, end - at));
        at = end;
    }
    return lines;
}

TEST(LogExport, DrawsEachKindOfLine) {
    // The notice contains " : " too, yet it must not be split into a speaker and a text. For dice
    // lines the verdict's span covers what follows the bot's name, not the name itself.
    const std::vector<LogLine> log = {
        {At, "Alice : hello", LogLineKind::Chat},
        {At, "a line of nobody", LogLineKind::Chat},
        {At, "x : y が参加しました", LogLineKind::Notice},
        {At, "DiceBot : 2D6 → 9 成功", LogLineKind::DiceSuccess},
        {At, "DiceBot : 2D6 → 3 失敗", LogLineKind::DiceFailure},
        {At, "DiceBot : シークレットダイス", LogLineKind::DiceSecret},
    };
    const std::string bot = "<span class=\"" + speakerClass("DiceBot") + "\">DiceBot</span> : ";
    const std::string time = "<span class=\"time\">[2026-12-22 21:04]</span> ";
    EXPECT_EQ(
        bodyLines(exportLog(log, {})),
        (std::vector<std::string>{
            "<p>" + time + "<span class=\"" + speakerClass("Alice") + "\">Alice</span> : hello</p>",
            "<p>" + time + "a line of nobody</p>",
            "<p class=\"notice\">" + time + "x : y が参加しました</p>",
            "<p>" + time + bot + "<span class=\"success\">2D6 → 9 成功</span></p>",
            "<p>" + time + bot + "<span class=\"failure\">2D6 → 3 失敗</span></p>",
            "<p>" + time + bot + "<span class=\"secret\">シークレットダイス</span></p>",
        }));
    EXPECT_EQ(bodyLines(exportLog(log, {ExportFormat::Html, TimeStampStyle::None})).at(1),
              "<p>a line of nobody</p>");
}

// What a browser would make of the page, reduced to what this page may hold: known elements with
// known attributes, properly nested, text with nothing but our entities.
std::string pageProblem(const std::string& page) {
    // Whatever is not listed here is reported, so a new element, attribute or entity in the export
    // has to be added to these sets. The function returns an empty string for a good page and
    // otherwise describes the first problem it meets.
    static const std::set<std::string> Elements = {"html", "head", "meta", "title", "style",
                                                   "body", "div",  "p",    "span",  "h1"};
    static const std::set<std::string> Attributes = {"lang", "charset", "class"};
    static const std::vector<std::string> Entities = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};
    const std::string doctype = "<!DOCTYPE html>\n";
    if (!page.starts_with(doctype))
        return "no doctype";
    // The elements still open, innermost last.
    std::vector<std::string> open;
    std::size_t at = doctype.size();
    while (at < page.size()) {
        const std::size_t tag = page.find('<', at);
        // The text up to the next tag. Behind the last tag there is no <, and the text runs to the
        // end of the page.
        const std::string text = page.substr(at, tag - at);
        if (text.find('>') != std::string::npos)
            return "a bare > in text: " + text;
        // Looks at each ampersand in turn and accepts it only if a known entity starts right
        // there.
        for (std::size_t amp = text.find('&'); amp != std::string::npos;
             amp = text.find('&', amp + 1)) {
            bool known = false;
            for (const std::string& entity : Entities)
                known = known || text.compare(amp, entity.size(), entity) == 0;
            if (!known)
                return "a bare & in text: " + text;
        }
        if (tag == std::string::npos)
            break;
        const std::size_t close = page.find('>', tag);
        if (close == std::string::npos)
            return "an unclosed tag";
        std::string inside = page.substr(tag + 1, close - tag - 1);
        if (inside.find('<') != std::string::npos)
            return "a < inside a tag: " + inside;
        at = close + 1;
        if (inside.starts_with('/')) {
            // An end tag has to name the innermost open element, which catches both crossed tags
            // and one closed too often.
            if (open.empty() || open.back() != inside.substr(1))
                return "a misnested end tag: " + inside;
            open.pop_back();
            continue;
        }
        // Without attributes there is no space: nameEnd is npos, the name is the whole tag, and
        // the loop below does not run.
        const std::size_t nameEnd = inside.find(' ');
        const std::string name = inside.substr(0, nameEnd);
        if (!Elements.contains(name))
            return "an element of its own: " + name;
        // attr stands on the space before an attribute. In span class="c3" it starts at 4, the ="
        // is found at 10 and the closing quote at 14, so the name is the five characters from 5.
        // The tag is 15 characters long, so nothing follows the quote and the loop ends.
        for (std::size_t attr = nameEnd; attr != std::string::npos;) {
            const std::size_t equals = inside.find("=\"", attr);
            const std::size_t quote =
                equals == std::string::npos ? std::string::npos : inside.find('"', equals + 2);
            if (quote == std::string::npos)
                return "a malformed attribute: " + inside;
            if (!Attributes.contains(inside.substr(attr + 1, equals - attr - 1)))
                return "an attribute of its own: " + inside;
            attr = quote + 1 < inside.size() ? quote + 1 : std::string::npos;
        }
        // meta has no end tag, so putting it on the stack would make the next end tag look
        // misnested.
        if (name == "meta")
            continue;
        if (name == "style") {
            const std::size_t end = page.find("</style>", at);
            const std::string css = page.substr(at, end - at);
            if (css.find('<') != std::string::npos || css.find("url(") != std::string::npos ||
                css.find("@import") != std::string::npos)
                return "a style that reaches out: " + css;
            // Jumps over the style sheet, because a > in CSS is not text. The </style> is then
            // read like any other end tag; if it is missing, the element stays on the stack and is
            // reported as unclosed.
            at = end;
        }
        open.push_back(name);
    }
    return open.empty() ? "" : "unclosed: " + open.back();
}

// Between them these lines put markup into the speaker's name, the text and a notice, close
// elements the page has open, break out of an attribute with a quote, and bring in control
// characters, a long run of < and an empty line.
const std::vector<LogLine> Hostile = {
    {At, "<script>alert(1)</script> : <img src=x onerror=alert(1)>", LogLineKind::Chat},
    {At, "</p></div></body><style>@import url(x)</style> が参加しました", LogLineKind::Notice},
    {At, "Bob\" class=\"x : '&lt;\x01\n\x7f\xC2\x85", LogLineKind::DiceSuccess},
    {At, std::string(5000, '<'), LogLineKind::Chat},
    {At, "", LogLineKind::Chat},
};

TEST(LogExport, HostileLinesStayText) {
    // The title is given by the caller here, and it holds markup as well, so it is checked along
    // with the lines.
    const std::string page =
        exportLog(Hostile, {ExportFormat::Html, TimeStampStyle::Seconds, "<title> & \"you\""});
    EXPECT_EQ(pageProblem(page), "");
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    // One paragraph for each line, the empty one included: no text adds a paragraph and no line is
    // lost.
    EXPECT_EQ(bodyLines(page).size(), Hostile.size());
}

// libxml2's HTML parser as a second opinion, where it is installed.
TEST(LogExport, XmllintFindsNoFault) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no xmllint";
    // mkstemp needs the six X at the end and overwrites them in place, so afterwards path holds
    // the name of the file that was created.
    std::string path = testing::TempDir() + "tablelink-export-XXXXXX";
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    close(fd);
    // The stream is a temporary, destroyed at the end of this statement, so the page is flushed to
    // disk before xmllint opens it.
    std::ofstream(path, std::ios::binary) << exportLog(Hostile, {});
    // xmllint writes its complaints to stderr, while popen reads stdout; 2>&1 brings them
    // together.
    const std::string command = "xmllint --html --noout '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string complaints;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        complaints += buffer;
    // Called after the output has been read to its end, because pclose waits for the command to
    // finish and gives its exit status.
    const int status = pclose(pipe);
    std::remove(path.c_str());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(complaints, "");
}

TEST(LogExport, TextHasOneStampedLinePerLine) {
    // Plain text needs no escaping, so <hi> stays as it is. The newline inside the second entry
    // becomes a space, or the entry would take up two lines and the second would have no stamp.
    const std::vector<LogLine> log = {
        {At, "Alice : <hi>", LogLineKind::Chat},
        {{2026, 12, 23, 0, 1, 2}, "two\nlines", LogLineKind::Notice},
    };
    EXPECT_EQ(exportLog(log, {ExportFormat::Text}),
              "[2026-12-22 21:04] Alice : <hi>\n[2026-12-23 00:01] two lines\n");
    EXPECT_EQ(exportLog(log, {ExportFormat::Text, TimeStampStyle::Seconds}),
              "[2026-12-22 21:04:07] Alice : <hi>\n[2026-12-23 00:01:02] two lines\n");
    EXPECT_EQ(exportLog(log, {ExportFormat::Text, TimeStampStyle::None}),
              "Alice : <hi>\ntwo lines\n");
}

TEST(LogExport, TheHeadingNamesTheDaysTheLogSpans) {
    // Returns the page's line from <h1> up to the newline, which includes the dates.
    const auto heading = [](const std::vector<LogLine>& log) {
        const std::string page = exportLog(log, {});
        const std::size_t at = page.find("<h1>");
        return page.substr(at, page.find('\n', at) - at);
    };
    // Two lines of the same day give one date and not a range from the day to itself; an empty log
    // gives no date and no span for it.
    EXPECT_EQ(heading({{At, "a", {}}, {At, "b", {}}}),
              "<h1>tablelink ログ <span class=\"date\">2026-12-22</span></h1>");
    EXPECT_EQ(heading({{At, "a", {}}, {{2026, 12, 23, 0, 1, 2}, "b", {}}}),
              "<h1>tablelink ログ <span class=\"date\">2026-12-22 – 2026-12-23</span></h1>");
    EXPECT_EQ(heading({}), "<h1>tablelink ログ</h1>");
    EXPECT_NE(exportLog({{At, "a", {}}}, {}).find("<title>tablelink ログ 2026-12-22</title>"),
              std::string::npos);
}

// The colour a line was drawn in when it came, as the window drew it; without one, the hash's.
TEST(LogExport, ASpeakerKeepsTheColourItsLineCameWith) {
    // The speaker is the same in both lines, so one name can appear in two colours on a page.
    const std::vector<LogLine> log = {{At, "花子 : a", LogLineKind::Chat, 3},
                                      {At, "花子 : b", LogLineKind::Chat, std::nullopt}};
    const auto lines = bodyLines(exportLog(log, {ExportFormat::Html, TimeStampStyle::None}));
    EXPECT_EQ(lines.at(0), "<p><span class=\"c3\">花子</span> : a</p>");
    EXPECT_EQ(lines.at(1), "<p><span class=\"" + speakerClass("花子") + "\">花子</span> : b</p>");
}

// Right-to-left text inside an isolate of its own, as the window draws it, so that an Arabic
// name cannot swap places with its text; other text carries no invisible characters.
TEST(LogExport, RightToLeftTextIsIsolatedAsInTheWindow) {
    // The literals are split before evil because a hex escape takes in every hex digit that
    // follows: unsplit, the e would become part of \xae.
    const std::vector<LogLine> log = {
        {At, "\xd8\xb9\xd9\x84\xd9\x8a : \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 1", {}},
        {At,
         "Alice : \xe2\x80\xae"
         "evil\xe2\x81\xa9",
         {}}, // U+202E, a stray U+2069
        {At, "Alice : plain", {}}};
    const auto lines = bodyLines(exportLog(log, {ExportFormat::Html, TimeStampStyle::None}));
    // U+2068 opens an isolate and U+2069 closes it.
    const std::string fsi = "\xe2\x81\xa8";
    const std::string pdi = "\xe2\x81\xa9";
    // The name and the text each get an isolate of their own; the first lies inside the colour
    // span, and the " : " stays outside both.
    EXPECT_NE(lines.at(0).find(">" + fsi + "\xd8\xb9\xd9\x84\xd9\x8a" + pdi + "</span> : " + fsi),
              std::string::npos)
        << lines.at(0);
    // Exactly one U+2069 stands before the end of the paragraph. The stray one from the line is
    // gone, since it would have closed the isolate early.
    EXPECT_NE(lines.at(1).find(" : " + fsi +
                               "\xe2\x80\xae"
                               "evil" +
                               pdi + "</p>"),
              std::string::npos)
        << lines.at(1);
    EXPECT_EQ(lines.at(2).find(fsi), std::string::npos);
}

// The last extension decides, in either case: log.html.txt is text. A name with another extension
// or none falls back to text.
TEST(LogExport, FormatFollowsTheFileName) {
    EXPECT_EQ(exportFormatOf("/home/a/log.html"), ExportFormat::Html);
    EXPECT_EQ(exportFormatOf("LOG.HTM"), ExportFormat::Html);
    EXPECT_EQ(exportFormatOf("log.txt"), ExportFormat::Text);
    EXPECT_EQ(exportFormatOf("log.html.txt"), ExportFormat::Text);
    EXPECT_EQ(exportFormatOf("log"), ExportFormat::Text);
}

} // namespace
} // namespace tablelink

namespace tablelink {
namespace {

TEST(LogExport, AWhisperCarriesItsMarkInTheTextAndThePage) {
    // The mark is placed between the speaker and the text, and the typed @Bob is kept behind it.
    // On the page the mark has a span of its own.
    LogLine whisper{At, "Alice : @Bob meet me", LogLineKind::Chat};
    whisper.whisperTo = "Bob";
    EXPECT_EQ(exportLog({whisper}, {ExportFormat::Text, TimeStampStyle::None}),
              "Alice : 《秘話》 @Bob meet me\n");
    EXPECT_NE(exportLog({whisper}, {}).find("<span class=\"whisper\">《秘話》</span> @Bob meet me"),
              std::string::npos);
}

} // namespace
} // namespace tablelink
