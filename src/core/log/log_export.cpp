/*
 * Builds the whole document in one string, as HTML or as plain text, from lines taken in the order
 * given. The HTML path writes a style sheet first and then one paragraph for each line, and the
 * two must agree on class names: kind words from kindClass, and "c" plus a palette index for
 * speakers. Titles and spoken text pass through appendHtmlText, while a secret roll's proof goes
 * into data attributes as hex. Both formats share the dated stamp and leave it out when the style
 * is None.
 */
#include "core/log/log_export.h"

#include "core/base/bidi_isolate.h"
#include "core/base/hex_text.h"
#include "core/base/line_text.h"
#include "core/base/speaker_split.h"
#include "core/log/log_colours.h"
#include "core/log/roll_seal.h"
#include "core/log/speaker_colour.h"

#include <algorithm>

namespace tablelink {

namespace {

// The page is drawn on white, as a browser shows it by default.
constexpr Background PageBackground = Background::Light;

// A chat line is drawn as the page draws text; every other kind has a class of its own.
const char* kindClass(LogLineKind kind) {
    // The bare pointer works as a C string because lineKindWord returns views of whole literals,
    // which end in a null byte. Callers must test for null before using it.
    return kind == LogLineKind::Chat ? nullptr : lineKindWord(kind).data();
}

void appendRule(std::string& out, std::string_view selector, Rgb colour) {
    out.append(selector).append("{color:").append(hexText(colour)).append(";}\n");
}

void appendStyle(std::string& out) {
    out += "<style>\n"
           "body{background:#ffffff;color:#000000;font-family:sans-serif;}\n"
           "h1{font-size:1.2em;}\n"
           ".log p{margin:0;white-space:pre-wrap;overflow-wrap:anywhere;}\n"
           ".whisper{font-weight:bold;}\n";
    appendRule(out, ".time", timeStampColour(PageBackground));
    // Chat is left out because it has neither a class nor a colour, and the loop dereferences
    // both. A new kind belongs in this list once lineKindColour gives it a colour.
    for (const LogLineKind kind :
         {LogLineKind::Notice, LogLineKind::DiceSuccess, LogLineKind::DiceFailure,
          LogLineKind::DicePartial, LogLineKind::DiceSecret})
        appendRule(out, std::string(".") + kindClass(kind), *lineKindColour(kind, PageBackground));
    const SpeakerPalette& palette = speakerPalette(PageBackground);
    // The position in the palette is the class number: entry 3 becomes ".c3", which appendHtmlLine
    // names for a speaker whose colour index is 3.
    for (std::size_t i = 0; i < palette.size(); ++i)
        appendRule(out, ".c" + std::to_string(i), palette[i]);
    out += "</style>\n";
}

// "2026-12-22"
std::string dateOf(const LocalTime& time) {
    return dateTimeText(time).substr(0, 10);
}

// "[2026-12-22 21:04]": a saved log is read on other days than it was written.
void appendDatedStamp(std::string& out, const LocalTime& time, TimeStampStyle times) {
    // The stamp brings its own opening bracket, which is dropped so that the date can go inside:
    // "[21:04]" becomes "[2026-12-22 21:04]". An empty stamp would make the append throw when it
    // starts at position 1, so callers skip None.
    const std::string stamp = timeStamp(time, times);
    out.append("[").append(dateOf(time)).append(" ").append(stamp, 1, std::string::npos);
}

// The days the log spans, for its heading: "2026-12-22" or "2026-12-22 – 2026-12-23".
std::string dateRange(const std::vector<LogLine>& lines) {
    if (lines.empty())
        return {};
    // Only the two ends are looked at, so the range is right when the lines are in order of time.
    const std::string first = dateOf(lines.front().time);
    const std::string last = dateOf(lines.back().time);
    return first == last ? first : first + " – " + last;
}

// As the window draws it: text that could carry the name or the time to the other side goes
// inside an isolate of its own.
void appendShownText(std::string& out, std::string_view bytes) {
    // The direction test must see the cleaned text, since that is what the page will show.
    const std::string clean = lineText(bytes);
    appendHtmlText(out, canMoveNeighbours(clean) ? isolatedText(clean) : clean);
}

void appendData(std::string& out, std::string_view name, std::string_view value) {
    out.append(" data-").append(name).append("=\"").append(value).append("\"");
}

// A secret roll's seal, for `tablelink verify` to check the file: the texts in hex, so that they
// keep every byte the commitment hashed (core/log/sealed_log.h reads them).
void appendSealData(std::string& out, const RollSeal& seal, std::string_view text) {
    appendData(out, "roll", std::to_string(seal.number));
    appendData(out, "commitment", seal.commitment);
    // Three states: no attribute when the proof was not checked, otherwise "true" or "false".
    if (seal.verified)
        appendData(out, "verified", *seal.verified ? "true" : "false");
    if (!seal.proof)
        return;
    // The server's hex as read back, so that nothing but hex digits stands in the attribute.
    appendData(out, "nonce", hexOf(bytesOfHex(seal.proof->nonce).value_or("")));
    appendData(out, "prefix", hexOf(seal.proof->prefix));
    appendData(out, "proof", hexOf(commitmentInput({}, seal.proof->lines)));
    appendData(out, "line", hexOf(text));
}

void appendHtmlLine(std::string& out, const LogLine& line, TimeStampStyle times) {
    const char* kind = kindClass(line.kind);
    const bool notice = line.kind == LogLineKind::Notice;
    out += notice ? "<p class=\"notice\"" : "<p";
    if (line.seal && !notice)
        appendSealData(out, *line.seal, line.text);
    out += ">";
    if (times != TimeStampStyle::None) {
        out += "<span class=\"time\">";
        appendDatedStamp(out, line.time, times);
        out += "</span> ";
    }
    // A notice is kept whole even if it contains the speaker separator; splitting it would colour
    // its first words as a name.
    const SpeakerSplit split =
        notice ? SpeakerSplit{std::nullopt, line.text} : splitSpeaker(line.text);
    if (split.speaker) {
        // The stored index wins, including index 0, because the optional is tested and not its
        // value. The name's hash is only the fallback.
        const std::size_t colour =
            line.speakerColour ? *line.speakerColour : speakerColourIndex(*split.speaker);
        out += "<span class=\"c" + std::to_string(colour) + "\">";
        appendShownText(out, *split.speaker);
        out += "</span>";
        out += SpeakerSeparator;
    }
    if (line.isWhisper()) {
        out += "<span class=\"whisper\">";
        out += kWhisperMark;
        out += "</span> ";
    }
    // Only the words after the speaker take the kind's colour. A notice needs no span, as its
    // paragraph already carries the class.
    if (kind && !notice) {
        out.append("<span class=\"").append(kind).append("\">");
        appendShownText(out, split.text);
        out += "</span>";
    } else {
        appendShownText(out, split.text);
    }
    if (line.seal && !notice) {
        out += "<span class=\"seal\">";
        appendHtmlText(out, rollSealMark(*line.seal));
        out += "</span>";
    }
    out += "</p>\n";
}

std::string exportHtml(const std::vector<LogLine>& lines, const ExportOptions& options) {
    std::string out;
    out.reserve(1024 + lines.size() * 96);
    out += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    appendHtmlText(out, options.title);
    // Worked out once for both the title and the heading. It holds only dates and a dash, so it is
    // added without escaping.
    const std::string days = dateRange(lines);
    if (!days.empty())
        out += " " + days;
    out += "</title>\n";
    appendStyle(out);
    out += "</head>\n<body>\n<h1>";
    appendHtmlText(out, options.title);
    if (!days.empty())
        out += " <span class=\"date\">" + days + "</span>";
    out += "</h1>\n<div class=\"log\">\n";
    for (const LogLine& line : lines)
        appendHtmlLine(out, line, options.times);
    out += "</div>\n</body>\n</html>\n";
    return out;
}

std::string exportText(const std::vector<LogLine>& lines, const ExportOptions& options) {
    std::string out;
    // A rough guess at the size that saves reallocations; longer lines just make the string grow.
    out.reserve(lines.size() * 64);
    for (const LogLine& line : lines) {
        if (options.times != TimeStampStyle::None) {
            appendDatedStamp(out, line.time, options.times);
            out += ' ';
        }
        // Cleaning comes after the whisper mark is added, so each entry stays on one line. Seals
        // are not written in this format.
        appendLineText(out, markedText(line));
        out += '\n';
    }
    return out;
}

} // namespace

ExportFormat exportFormatOf(std::string_view fileName) {
    // Only the last dot counts: "log.html.txt" is text, "log.HTM" is HTML, and a name ending in a
    // dot has an empty suffix and is text.
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return ExportFormat::Text;
    std::string suffix(fileName.substr(dot + 1));
    // Lowered by hand for ASCII alone, so the result does not depend on the locale.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return suffix == "html" || suffix == "htm" ? ExportFormat::Html : ExportFormat::Text;
}

std::string exportLog(const std::vector<LogLine>& lines, const ExportOptions& options) {
    return options.format == ExportFormat::Html ? exportHtml(lines, options)
                                                : exportText(lines, options);
}

void appendHtmlText(std::string& out, std::string_view bytes) {
    const std::string clean = lineText(bytes);
    // Going byte by byte is sound in UTF-8, where bytes of longer characters never equal these
    // ASCII marks. Text must pass through once only: a second pass would turn "&lt;" into
    // "&amp;lt;".
    for (const char c : clean) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace tablelink
